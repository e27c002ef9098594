#pragma once
// A timeline: named tracks of clips over time, played by a Director. What each track drives (an
// object, an animator, a virtual camera) is bound at run time, by the Director's scene-set bindings
// or SetGenericBinding.
//
// Content (content/assets/timelines/NAME.json), documented in content/assets/timelines/README.md:
//   { "duration": 4, "wrapMode": "Hold",
//     "tracks": [ {"name": "Confetti", "type": "activation", "clips": [ {"start": 0.5, "duration": 2} ]},
//                 {"name": "Player", "type": "animation",
//                  "clips": [ {"start": 0, "duration": 3, "clip": "assets/anim/rider/Win.json", "loop": true},
//                             {"start": 3, "duration": 1, "state": "Ride"} ]},
//                 {"name": "CloseUp", "type": "camera", "clips": [ {"start": 0, "duration": 2} ]} ] }
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/PoseClip.h"
#include "engine/core/Assets.h"

namespace engine {

enum class TrackType { Activation, Animation, Camera };
enum class DirectorWrapMode { Hold, Loop, None };

struct TimelineClip {
    double start = 0.0;
    double duration = 0.0;
    std::shared_ptr<PoseClip> clip;  // animation tracks: a pose clip laid over the animator, or
    std::string state;               // an animator state played when the clip begins
    bool loop = false;
    float easeIn = 0.0f;   // seconds of fade into the pose clip
    float easeOut = 0.0f;  // seconds of fade out of it

    double end() const { return start + duration; }
    bool Contains(double t) const { return t >= start && t < end(); }
};

struct TimelineTrack {
    std::string name;
    TrackType type = TrackType::Activation;
    std::vector<TimelineClip> clips;  // sorted by start

    // The last clip that covers t, or −1.
    int ClipAt(double t) const;
};

// One output of a timeline: a track with its name, as game code looks it up to bind it.
struct PlayableBinding {
    std::string streamName;
    const TimelineTrack* sourceObject = nullptr;
};

class TimelineAsset : public Asset {
public:
    std::vector<TimelineTrack> tracks;
    double duration = 0.0;  // seconds; the end of the last clip unless the file says otherwise
    DirectorWrapMode wrapMode = DirectorWrapMode::Hold;

    std::vector<PlayableBinding> outputs() const;
    const TimelineTrack* FindTrack(const std::string& name) const;
    int IndexOf(const TimelineTrack* track) const;

    static std::shared_ptr<TimelineAsset> FromJson(JsonView doc, const std::string& file);
    static void RegisterLoader();
};

const char* TrackTypeName(TrackType type);

}  // namespace engine
