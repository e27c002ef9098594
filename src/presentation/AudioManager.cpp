/*
 * Plays music and sound effects from one object that outlives scene changes. Awake settles which
 * instance stays, and Start subscribes it to scene loads, so that OnSceneLoaded can start the menu
 * theme or prepare a level's. Music and general effects are looked up by name, impacts, coins and
 * landings pick a random clip, and tricks step through their list in order. LevelStartup opens a
 * level, and the scene noted by RememberPreviousScene decides how its music comes in.
 */
#include "presentation/AudioManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "presentation/LevelMusic.h"

namespace game {

using namespace engine;

// The lookups compare trackName exactly, case included; the random and trick lists use only track.
void AudioManager::AudioClipContainer::Describe(Schema<AudioClipContainer>& s) {
    s.Field("track", &AudioClipContainer::track);
    s.Field("trackName", &AudioClipContainer::trackName);
}

void AudioManager::Describe(Schema<AudioManager>& s) {
    s.Field("_music", &AudioManager::_music);
    s.Field("_treeImpact", &AudioManager::_treeImpact);
    s.Field("_rockImpact", &AudioManager::_rockImpact);
    s.Field("_coins", &AudioManager::_coins);
    s.Field("_soundEffects", &AudioManager::_soundEffects);
    s.Field("_land", &AudioManager::_land);
    s.Field("_tricks", &AudioManager::_tricks);
    s.Field("_musicSource", &AudioManager::_musicSource);
    s.Field("_SFXSource", &AudioManager::_SFXSource);
    s.Field("_coinSource", &AudioManager::_coinSource);
    s.Field("_treeSource", &AudioManager::_treeSource);
    s.Field("_rockSource", &AudioManager::_rockSource);
    s.Field("_landSource", &AudioManager::_landSource);
    s.Field("_trickSource", &AudioManager::_trickSource);
    s.Field("_lowPassFilter", &AudioManager::_lowPassFilter);
    s.Field("_highPassFilter", &AudioManager::_highPassFilter);
    s.Field("_noFilter", &AudioManager::_noFilter);
    s.Method("ChangeCurrentMusic", &AudioManager::ChangeCurrentMusic);
    s.Method("PlaySFX", &AudioManager::PlaySFX);
    s.Method("CoinSFX", &AudioManager::CoinSFX);
    s.Method("TreeSFX", &AudioManager::TreeSFX);
    s.Method("RockSFX", &AudioManager::RockSFX);
    s.Method("LandSFX", &AudioManager::LandSFX);
    s.Method("TrickSFX", &AudioManager::TrickSFX);
    s.Method("SwitchToLowPassFilter", &AudioManager::SwitchToLowPassFilter);
    s.Method("SwitchToHighPassFilter", &AudioManager::SwitchToHighPassFilter);
    s.Method("SwitchToNoFilter", &AudioManager::SwitchToNoFilter);
    s.Method("LevelStartup", &AudioManager::LevelStartup);
}
REGISTER_BEHAVIOUR(AudioManager);

void AudioManager::Awake() {
    // An instance already marked for destruction does not hold the place, so a new manager can
    // take over from it. Otherwise the newcomer removes its whole object and leaves instance as it
    // is.
    if (instance && instance.Get() != this && !instance->IsDestroyRequested()) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
}

void AudioManager::Start() {
    // A duplicate may still reach Start before its destruction takes effect; without this check it
    // would answer scene loads too.
    if (instance.Get() != this) return;
    Ref<AudioManager> self(this);
    _sceneLoadedToken = SceneManager::Get().sceneLoaded.Add([self](Scene* scene, LoadSceneMode mode) {
        // The callback tests its reference first, so a scene load after the manager is gone does
        // nothing.
        if (self) self->OnSceneLoaded(scene, mode);
    });
    _subscribed = true;
    // The scene that is already active may have loaded before the subscription, so it is handled
    // directly.
    if (Scene* active = SceneManager::Get().GetActiveScene()) OnSceneLoaded(active, LoadSceneMode::Single);
}

void AudioManager::OnDisable() {
    if (!_subscribed) return;
    SceneManager::Get().sceneLoaded.Remove(_sceneLoadedToken);
    _subscribed = false;
}

void AudioManager::OnSceneLoaded(Scene* scene, LoadSceneMode) {
    if (!scene) return;
    // The menu is known by its name or by build index 1. A scene at index 0 under another name
    // neither changes the music nor prepares any.
    if (scene->name() != "MainMenu" && scene->buildIndex() != 1) {
        // A level's theme starts at its first press: it is rendered from now on, so that it sounds
        // from its first note (music takes memory only once asked for).
        if (scene->buildIndex() > 1) PrepareMusic(LevelMusic::TrackOfTheLevel());
        return;
    }
    // The stop makes the menu theme start afresh even when it is already the current clip, because
    // ChangeCurrentMusic would let a playing clip run on.
    if (_musicSource) _musicSource->Stop();
    ChangeCurrentMusic("Menu_Theme");
}

void AudioManager::ChangeCurrentMusic(const std::string& TrackToPlay) {
    if (!_musicSource) {
        Log::Error("AudioManager: no music source is set.");
        return;
    }
    bool found = false;
    for (const auto& entry : _music) {
        if (entry.trackName != TrackToPlay) continue;
        // A clip that is already set plays on without a break. For a new one the stop matters
        // twice: it ends the old music and lets the isPlaying check below start the new.
        if (entry.track != _musicSource->clip) {
            _musicSource->Stop();
            _musicSource->clip = entry.track;
        }
        found = true;
        break;
    }
    if (!found) Log::Error("Track: " + TrackToPlay + " Not Found. Are you sure that's the track name?");
    // This runs after a miss too: an idle source then plays the clip it already had, and a playing
    // one goes on.
    if (!_musicSource->isPlaying()) _musicSource->Play();
}

// Only marks the clip as wanted and starts nothing. An unknown name passes silently here;
// ChangeCurrentMusic logs it when the track is asked for.
void AudioManager::PrepareMusic(const std::string& trackName) const {
    for (const auto& entry : _music)
        if (entry.trackName == trackName) {
            if (entry.track) entry.track->MarkWanted();
            return;
        }
}

void AudioManager::PlaySFX(const std::string& EffectToPlay) {
    if (!_SFXSource) {
        Log::Error("AudioManager: no sound-effect source is set.");
        return;
    }
    bool found = false;
    // No early stop: with duplicate names the last entry wins.
    for (const auto& entry : _soundEffects)
        if (entry.trackName == EffectToPlay) {
            _SFXSource->clip = entry.track;
            found = true;
        }
    if (!found) Log::Error("Sound Effect: " + EffectToPlay + " Not Found. Are you sure that's the SFX name?");
    // Layered over whatever the source plays; after a miss, the last selected clip again.
    if (_SFXSource->clip) _SFXSource->PlayOneShot(_SFXSource->clip);
}

void AudioManager::PlayVariant(const std::vector<AudioClipContainer>& list, const Ref<AudioSource>& source,
                               const char* listName) {
    if (list.empty() || !source) {
        Log::Error(std::string("AudioManager: ") + listName + (list.empty() ? " has no clips" : " has no source") +
                   "; nothing plays.");
        return;
    }
    // The index goes straight into the list, so the upper bound has to be exclusive: three clips
    // give 0, 1 or 2.
    const int index = Random::Range(0, static_cast<int>(list.size()));
    source->clip = list[static_cast<std::size_t>(index)].track;
    source->Play();
}

void AudioManager::CoinSFX() { PlayVariant(_coins, _coinSource, "_coins"); }
void AudioManager::TreeSFX() { PlayVariant(_treeImpact, _treeSource, "_treeImpact"); }
void AudioManager::RockSFX() { PlayVariant(_rockImpact, _rockSource, "_rockImpact"); }
void AudioManager::LandSFX() { PlayVariant(_land, _landSource, "_land"); }

// Moves one clip further with each call and stays on the last. With three clips and trickSuccess
// at 0, four calls play 0, 1, 2 and 2: the third leaves the counter at 3, and the fourth brings it
// back to 2 before indexing. A negative counter is raised to 0.
void AudioManager::TrickSFX() {
    if (_tricks.empty() || !_trickSource) {
        Log::Error(std::string("AudioManager: _tricks ") + (_tricks.empty() ? "has no clips" : "has no source") +
                   "; nothing plays.");
        return;
    }
    const int count = static_cast<int>(_tricks.size());
    if (trickSuccess >= count - 1) trickSuccess = count - 1;
    if (trickSuccess < 0) trickSuccess = 0;
    _trickSource->clip = _tricks[static_cast<std::size_t>(trickSuccess)].track;
    _trickSource->Play();
    trickSuccess += 1;
}

// An unset snapshot is logged and leaves the mix as it was.
void AudioManager::Transition(const std::shared_ptr<AudioMixerSnapshotAsset>& snapshot, float seconds) {
    if (snapshot) snapshot->TransitionTo(seconds);
    else Log::Error("AudioManager: a mixer snapshot is not set.");
}

void AudioManager::SwitchToLowPassFilter(float TransitionTime) { Transition(_lowPassFilter, TransitionTime); }
void AudioManager::SwitchToHighPassFilter(float TransitionTime) { Transition(_highPassFilter, TransitionTime); }
void AudioManager::SwitchToNoFilter(float TransitionTime) { Transition(_noFilter, TransitionTime); }

// LevelMusicStart reads both values, so they have to be noted before LevelStartup runs for the
// next level.
void AudioManager::RememberPreviousScene(const std::string& name, int buildIndex) {
    previousScene = name;
    previousSceneBuildIndex = buildIndex;
}

void AudioManager::LevelStartup() {
    PlaySFX("Startup");
    StartRoutine(LevelMusicStart());
}

Routine AudioManager::LevelMusicStart() {
    // From the main menu, or the first scene played: the record scratch into the level theme.
    if (previousScene == "MainMenu" || previousScene.empty() || previousSceneBuildIndex == 1) {
        if (_musicSource) _musicSource->Stop();
        PlaySFX("Record Scratch");
        ChangeCurrentMusic(LevelMusic::TrackOfTheLevel());
        // The theme is already started by now, so the wait holds back only the filter change: the
        // blend begins after 2.5 seconds and is over at about 6.75.
        co_await Wait::Seconds(2.5);
    } else {
        // From one level to the next: the music goes on unless the new level asks for another.
        ChangeCurrentMusic(LevelMusic::TrackOfTheLevel());
    }
    // Both branches end here, which clears a filter left from before, such as the high-pass one
    // set when a goal is reached.
    SwitchToNoFilter(4.25f);
}

}  // namespace game
