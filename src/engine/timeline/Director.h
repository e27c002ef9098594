#pragma once
// Plays a timeline asset: activation tracks switch objects on over their clips and off outside
// them, animation tracks lay pose clips over (or play states of) a bound Animator, camera tracks
// switch virtual cameras on and off. Advances in its own Update by the frame's game time.
//
// Bindings: the "bindings" field names tracks and the objects they drive; SetGenericBinding
// changes one at run time. A track without a fitting binding does nothing and warns once.
// Stop returns to the start and puts every bound object and camera back the way Play found it.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/timeline/TimelineAsset.h"

namespace engine {

template <typename T> struct Schema;
class Animator;
class VirtualCamera;

struct DirectorBinding {
    std::string track;
    Ref<GameObject> target;
    static void Describe(Schema<DirectorBinding>& s);
};

enum class PlayState { Paused, Playing };

class Director : public Behaviour {
public:
    static void Describe(Schema<Director>& s);

    std::shared_ptr<TimelineAsset> playableAsset;
    bool playOnAwake = false;
    std::vector<DirectorBinding> bindings;
    double time = 0.0;

    void Play();
    void Pause();
    void Resume();
    void Stop();
    // Applies the timeline at `time` (Play and Update call it; tests and tools may too).
    void Evaluate();

    double duration() const { return playableAsset ? playableAsset->duration : 0.0; }
    PlayState state() const { return _playing ? PlayState::Playing : PlayState::Paused; }

    void SetGenericBinding(const TimelineTrack* track, Object* target);
    void SetGenericBinding(const std::string& trackName, Object* target);
    Object* GetGenericBinding(const TimelineTrack* track) const;

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    struct TrackRuntime {
        Ref<Object> binding;
        bool bound = false;     // set at run time (beats the scene-set binding)
        int lastClip = -2;      // clip evaluated last time, to start animator states once
        bool saved = false;     // pre-play state recorded
        bool savedValue = false;
    };
    void SyncTracks();
    Object* Binding(int track);
    GameObject* ObjectFor(int track);
    Animator* AnimatorFor(int track);
    VirtualCamera* CameraFor(int track);
    void WarnOnce(int track, const std::string& text);
    void SaveState(int track);
    void RestoreStates();
    void RestoreTrack(int track);

    const TimelineAsset* _synced = nullptr;
    std::vector<TrackRuntime> _tracks;
    std::set<std::string> _warned;
    bool _playing = false;
};

}  // namespace engine
