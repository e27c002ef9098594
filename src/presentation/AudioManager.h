#pragma once
// The game's sound hub. The first one created lives for the whole run (it survives scene loads);
// copies that later scenes make remove themselves. It plays through one music source and six
// effect sources, keeps lists of named clips, moves the mix between the mixer's three snapshots,
// and chooses the music when a scene loads and when a level starts.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/SceneManager.h"
#include "run/IRunSound.h"

namespace engine {
template <typename T> struct Schema;
class AudioClip;
class AudioSource;
class AudioMixerSnapshotAsset;
class Scene;
}

namespace game {

class AudioManager : public engine::Behaviour, public IRunSound {
public:
    struct AudioClipContainer {
        static void Describe(engine::Schema<AudioClipContainer>& s);
        std::shared_ptr<engine::AudioClip> track;
        // Compared exactly, case-sensitive.
        std::string trackName;
    };

    static void Describe(engine::Schema<AudioManager>& s);

    static inline engine::Ref<AudioManager> instance;

    std::vector<AudioClipContainer> _music, _treeImpact, _rockImpact, _coins, _soundEffects, _land, _tricks;
    engine::Ref<engine::AudioSource> _musicSource, _SFXSource, _coinSource, _treeSource, _rockSource, _landSource,
        _trickSource;
    std::shared_ptr<engine::AudioMixerSnapshotAsset> _lowPassFilter, _highPassFilter, _noFilter;
    int trickSuccess = 0;
    std::string previousScene;
    int previousSceneBuildIndex = 0;

    void ChangeCurrentMusic(const std::string& TrackToPlay);
    void PlaySFX(const std::string& EffectToPlay) override;
    void CoinSFX();
    void TreeSFX();
    void RockSFX();
    void LandSFX() override;
    void TrickSFX() override;
    void SwitchToLowPassFilter(float TransitionTime) override;
    void SwitchToHighPassFilter(float TransitionTime);
    void SwitchToNoFilter(float TransitionTime);
    void LevelStartup() override;
    void RememberPreviousScene(const std::string& name, int buildIndex) override;
    void OnSceneLoaded(engine::Scene* scene, engine::LoadSceneMode mode);

    void Awake() override;
    void Start() override;
    void OnDisable() override;

private:
    std::uint64_t _sceneLoadedToken = 0;
    bool _subscribed = false;

    void PrepareMusic(const std::string& trackName) const;
    void PlayVariant(const std::vector<AudioClipContainer>& list, const engine::Ref<engine::AudioSource>& source,
                     const char* listName);
    static void Transition(const std::shared_ptr<engine::AudioMixerSnapshotAsset>& snapshot, float seconds);
    engine::Routine LevelMusicStart();
};

}  // namespace game
