/*
 * Drives the objects bound to a timeline's tracks from one playhead, `time`. Play records how the
 * targets stand, Update moves the playhead, Evaluate applies every track at it, and Stop rewinds
 * and restores what was recorded. Run-time data per track sits in _tracks, indexed like the
 * asset's own tracks; SyncTracks rebuilds it when the asset pointer changes and so has to run
 * before _tracks is indexed. Binding finds a track's target, which ObjectFor, AnimatorFor and
 * CameraFor turn into the kind of object the track needs.
 */
#include "engine/timeline/Director.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/camrig/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

namespace engine {

void DirectorBinding::Describe(Schema<DirectorBinding>& s) {
    s.Field("track", &DirectorBinding::track);
    s.Field("target", &DirectorBinding::target);
}

void Director::Describe(Schema<Director>& s) {
    s.Field("playableAsset", &Director::playableAsset);
    s.Field("playOnAwake", &Director::playOnAwake);
    s.Field("bindings", &Director::bindings);
    s.Method("Play", &Director::Play);
    s.Method("Pause", &Director::Pause);
    s.Method("Resume", &Director::Resume);
    s.Method("Stop", &Director::Stop);
}
REGISTER_COMPONENT(Director);

// Play evaluates at once, so the timeline's first instant is applied during Awake, not at the
// first Update.
void Director::Awake() {
    if (playOnAwake) Play();
}

void Director::SyncTracks() {
    if (_synced == playableAsset.get()) return;
    // A new asset: bindings made at run time were for the old asset's tracks.
    RestoreStates();
    _synced = playableAsset.get();
    // Each entry starts afresh: no run-time binding, nothing saved, no last clip. Without an asset
    // the list is empty.
    _tracks.assign(playableAsset ? playableAsset->tracks.size() : 0, TrackRuntime{});
}

// Evaluate meets the same missing binding every frame, so each message is logged once per track in
// this director's lifetime. The track number in the key keeps two tracks of the same name apart.
void Director::WarnOnce(int track, const std::string& text) {
    std::string key = text;
    key += '#';
    key += std::to_string(track);
    if (_warned.insert(key).second) Log::Warning(text);
}

// The track is matched by address, so it must point into this asset's own list; a copy of a track
// is refused.
void Director::SetGenericBinding(const TimelineTrack* track, Object* target) {
    SyncTracks();
    const int i = playableAsset ? playableAsset->IndexOf(track) : -1;
    if (i < 0) {
        Log::Warning("Director on '" + gameObject()->name + "': SetGenericBinding for a track that is not in its timeline.");
        return;
    }
    auto& rt = _tracks[static_cast<std::size_t>(i)];
    // The old target goes back to how Play found it before the new one takes over.
    if (rt.saved) RestoreTrack(i);
    rt.binding = Ref<Object>(target);
    // This is set for a null target too, so passing null silences the track instead of falling
    // back to the scene's binding.
    rt.bound = true;
    // -2 is neither a clip index nor the -1 for "no clip", so a state clip under the playhead
    // counts as newly entered and is started on the new target.
    rt.lastClip = -2;
    rt.saved = false;
    // The new target's state is recorded now, before the next Evaluate can change it.
    if (_playing) SaveState(i);
}

void Director::SetGenericBinding(const std::string& trackName, Object* target) {
    if (!playableAsset || !playableAsset->FindTrack(trackName)) {
        Log::Warning("Director on '" + gameObject()->name + "': no track named '" + trackName + "'.");
        return;
    }
    SetGenericBinding(playableAsset->FindTrack(trackName), target);
}

Object* Director::GetGenericBinding(const TimelineTrack* track) const {
    // This getter does not sync, so it returns null until Play, Stop, Evaluate or
    // SetGenericBinding has done so for the current asset. Past this check the SyncTracks inside
    // Binding changes nothing, which is why the const_cast below leaves the director unmodified.
    if (!playableAsset || _synced != playableAsset.get()) return nullptr;
    const int i = playableAsset->IndexOf(track);
    if (i < 0) return nullptr;
    return const_cast<Director*>(this)->Binding(i);
}

// A run-time binding wins; otherwise the first entry in bindings with the track's name is used, so
// tracks that share a name share that target.
Object* Director::Binding(int track) {
    SyncTracks();
    const auto& rt = _tracks[static_cast<std::size_t>(track)];
    if (rt.bound) return rt.binding.Get();
    const std::string& name = playableAsset->tracks[static_cast<std::size_t>(track)].name;
    for (const auto& b : bindings)
        if (b.track == name) return b.target.Get();
    return nullptr;
}

GameObject* Director::ObjectFor(int track) {
    Object* o = Binding(track);
    if (auto* go = dynamic_cast<GameObject*>(o)) return go;
    if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
    return nullptr;
}

// A bound Animator is used directly. For anything else the search covers the object's children, so
// binding a character's root can reach an animator below it.
Animator* Director::AnimatorFor(int track) {
    Object* o = Binding(track);
    if (auto* a = dynamic_cast<Animator*>(o)) return a;
    GameObject* go = dynamic_cast<GameObject*>(o);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(o)) go = c->gameObject();
    return go ? go->GetComponentInChildren<Animator>(true) : nullptr;
}

VirtualCamera* Director::CameraFor(int track) {
    Object* o = Binding(track);
    if (auto* v = dynamic_cast<VirtualCamera*>(o)) return v;
    if (auto* go = dynamic_cast<GameObject*>(o)) return go->GetComponent<VirtualCamera>();
    if (auto* c = dynamic_cast<Component*>(o)) return c->GetComponent<VirtualCamera>();
    return nullptr;
}

void Director::SaveState(int track) {
    auto& rt = _tracks[static_cast<std::size_t>(track)];
    // The first record stands until RestoreTrack clears it. Evaluate can therefore call this every
    // frame without saving the timeline's own changes as the original state. With no target, saved
    // stays false and a later call tries again.
    if (rt.saved) return;
    switch (playableAsset->tracks[static_cast<std::size_t>(track)].type) {
        case TrackType::Activation:
            if (GameObject* go = ObjectFor(track)) {
                rt.savedValue = go->activeSelf();
                rt.saved = true;
            }
            break;
        case TrackType::Camera:
            if (VirtualCamera* v = CameraFor(track)) {
                rt.savedValue = v->enabled();
                rt.saved = true;
            }
            break;
        case TrackType::Animation: break;
    }
}

void Director::RestoreStates() {
    // RestoreTrack reads track types from playableAsset, so states can be put back only while it
    // is still the asset they were recorded for. After a swap the records are just dropped.
    if (!_synced || _synced != playableAsset.get()) {
        for (auto& rt : _tracks) rt.saved = false;
        return;
    }
    for (std::size_t i = 0; i < _tracks.size(); ++i) RestoreTrack(static_cast<int>(i));
}

void Director::RestoreTrack(int track) {
    auto& rt = _tracks[static_cast<std::size_t>(track)];
    // Reset even when nothing was saved, so that animation tracks, which record no state, start
    // their states again on the next run.
    rt.lastClip = -2;
    if (!rt.saved) return;
    rt.saved = false;
    const TrackType type = playableAsset->tracks[static_cast<std::size_t>(track)].type;
    if (type == TrackType::Activation) {
        // The target is looked up again here, which is why SetGenericBinding restores before it
        // replaces the binding.
        if (GameObject* go = ObjectFor(track)) go->SetActive(rt.savedValue);
    } else if (type == TrackType::Camera) {
        if (VirtualCamera* v = CameraFor(track)) v->SetEnabled(rt.savedValue);
    }
}

void Director::Play() {
    if (!playableAsset) {
        Log::Warning("Director on '" + gameObject()->name + "' has no timeline to play.");
        return;
    }
    SyncTracks();
    // After a Pause the earlier records still stand, because SaveState skips saved tracks. Play
    // leaves time alone, so it carries on from where it was.
    if (!_playing)
        for (std::size_t i = 0; i < _tracks.size(); ++i) SaveState(static_cast<int>(i));
    _playing = true;
    Evaluate();
}

void Director::Pause() { _playing = false; }

void Director::Resume() {
    if (playableAsset) _playing = true;
}

void Director::Stop() {
    SyncTracks();
    _playing = false;
    time = 0.0;
    RestoreStates();
}

void Director::OnDisable() {
    // A cutscene whose object is switched off ends; its objects must not stay half-played.
    if (_playing) Stop();
}

void Director::Update() {
    if (!_playing || !playableAsset) return;
    time += Time::deltaTime;
    const double d = duration();
    if (time >= d) {
        switch (playableAsset->wrapMode) {
            case DirectorWrapMode::Hold: time = d; break;
            // The overshoot is kept: with a duration of 4, a time of 4.1 becomes 0.1. A zero
            // duration is caught because fmod by 0 gives NaN.
            case DirectorWrapMode::Loop: time = d > 0.0 ? std::fmod(time, d) : 0.0; break;
            case DirectorWrapMode::None:
                Stop();
                // Evaluating after Stop would apply the timeline's first instant to objects that
                // have just been restored.
                return;
        }
    }
    Evaluate();
}

void Director::Evaluate() {
    if (!playableAsset) return;
    SyncTracks();
    // With a duration of 5, any time from 5 up is evaluated just below 5; a negative time counts
    // as 0.
    const double d = duration();
    // Held at the end, the last instant of the timeline stays shown, not the instant after it.
    const double t = time >= d && d > 0.0 ? std::nextafter(d, 0.0) : std::max(time, 0.0);
    for (std::size_t i = 0; i < playableAsset->tracks.size(); ++i) {
        const TimelineTrack& track = playableAsset->tracks[i];
        const int ti = static_cast<int>(i);
        auto& rt = _tracks[i];
        const int clip = track.ClipAt(t);
        switch (track.type) {
            case TrackType::Activation: {
                GameObject* go = ObjectFor(ti);
                if (!go) {
                    WarnOnce(ti, "Director on '" + gameObject()->name + "': activation track '" + track.name + "' has no object bound.");
                    break;
                }
                // This covers targets that Play did not see: Evaluate called on its own, or an
                // object bound since.
                SaveState(ti);
                if (go->activeSelf() != (clip >= 0)) go->SetActive(clip >= 0);
                break;
            }
            case TrackType::Camera: {
                VirtualCamera* v = CameraFor(ti);
                if (!v) {
                    WarnOnce(ti, "Director on '" + gameObject()->name + "': camera track '" + track.name + "' has no virtual camera bound.");
                    break;
                }
                SaveState(ti);
                if (v->enabled() != (clip >= 0)) v->SetEnabled(clip >= 0);
                break;
            }
            case TrackType::Animation: {
                Animator* a = AnimatorFor(ti);
                if (!a) {
                    WarnOnce(ti, "Director on '" + gameObject()->name + "': animation track '" + track.name + "' has no animator bound.");
                    break;
                }
                if (clip >= 0) {
                    const TimelineClip& c = track.clips[static_cast<std::size_t>(clip)];
                    const double local = t - c.start;
                    if (c.clip) {
                        // The smaller ramp wins where the two overlap. With both eases at 1
                        // second, 0.75 seconds in and 0.25 seconds left give a weight of 0.25.
                        float weight = 1.0f;
                        if (c.easeIn > 0.0f) weight = std::min(weight, static_cast<float>(local) / c.easeIn);
                        if (c.easeOut > 0.0f) weight = std::min(weight, static_cast<float>(c.end() - t) / c.easeOut);
                        const double length = c.clip->length;
                        // A looping clip of length 2 is sampled at 1 when 5 seconds in; without
                        // looping, the time runs on past the length.
                        const double at = c.loop && length > 0.0 ? std::fmod(local, length) : local;
                        a->SetOverride(c.clip, static_cast<float>(at), weight);
                    } else if (rt.lastClip != clip) {
                        // Called on entering the clip, not on every frame. The local time is not
                        // passed on, so jumping into the middle of a clip does not offset the
                        // state.
                        a->Play(c.state);
                    }
                }
                // Gaps are recorded as -1, so coming back to the same clip after a gap starts its
                // state again.
                rt.lastClip = clip;
                break;
            }
        }
    }
}

}  // namespace engine
