/*
 * Builds a TimelineAsset from JSON and answers lookups on its tracks and clips. FromJson checks
 * each value as it reads it, keeping a LoadContext pointed at the object and field in hand so that
 * ctx.Fail can say where the problem lies; the code after a Fail counts on its not returning.
 * Tracks stay in file order, while each track's clips are sorted by start, which ClipAt builds on.
 * A loader registered during static initialisation connects FromJson to Assets.
 */
#include "engine/timeline/TimelineAsset.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ContentError.h"
#include "engine/core/ContentJson.h"

namespace engine {

const char* TrackTypeName(TrackType type) {
    switch (type) {
        case TrackType::Activation: return "activation";
        case TrackType::Animation: return "animation";
        case TrackType::Camera: return "camera";
    }
    // Reached only by a value outside the enum, as each track type returns above.
    return "?";
}

// Clips are sorted by start, so searching from the back lets the latest starter win an overlap:
// with clips 0 to 4 and 3 to 6, time 3.5 gives index 1. In a gap the result is -1.
int TimelineTrack::ClipAt(double t) const {
    for (int i = static_cast<int>(clips.size()) - 1; i >= 0; --i)
        if (clips[static_cast<std::size_t>(i)].Contains(t)) return i;
    return -1;
}

// Each entry points into tracks, so the result is good only while the asset lives and its track
// list is unchanged.
std::vector<PlayableBinding> TimelineAsset::outputs() const {
    std::vector<PlayableBinding> out;
    out.reserve(tracks.size());
    for (const auto& t : tracks) out.push_back({t.name, &t});
    return out;
}

// The first match wins. FromJson does not refuse repeated names, so a second track of the same
// name can be reached only through its pointer.
const TimelineTrack* TimelineAsset::FindTrack(const std::string& name) const {
    for (const auto& t : tracks)
        if (t.name == name) return &t;
    return nullptr;
}

// Compares addresses, not contents: a copy of a track, a track of another asset or null gives -1.
int TimelineAsset::IndexOf(const TimelineTrack* track) const {
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (&tracks[i] == track) return static_cast<int>(i);
    return -1;
}

namespace {

double Seconds(const json& j, LoadContext& ctx, bool positive) {
    // The type is tested first, so that get is not asked for a number the value does not hold.
    // Zero passes for a start or an ease but not for a clip's duration.
    if (!j.is_number() || !std::isfinite(j.get<double>()) || j.get<double>() < 0.0 || (positive && !(j.get<double>() > 0.0)))
        ctx.Fail(positive ? "seconds above 0" : "seconds, 0 or more", j);
    return j.get<double>();
}

}  // namespace

std::shared_ptr<TimelineAsset> TimelineAsset::FromJson(JsonView view, const std::string& file) {
    const json& doc = Unwrap(view);
    LoadContext ctx;
    ctx.file = file;
    ctx.object = "timeline";
    if (!doc.is_object()) ctx.Fail("a timeline: an object with \"tracks\"", doc);
    CheckKnownKeys(doc, {"duration", "wrapMode", "tracks"}, ctx, "a timeline");
    auto tl = std::make_shared<TimelineAsset>();
    // The path is set before the value is checked, here and below; a check added without it would
    // blame the previous field.
    ctx.fieldPath = {"tracks"};
    const json& tracks = JsonMember(doc, "tracks");
    if (!tracks.is_array()) ctx.Fail("a list of tracks", tracks);
    double lastEnd = 0.0;
    for (std::size_t ti = 0; ti < tracks.size(); ++ti) {
        const json& t = tracks[ti];
        ctx.fieldPath = {"tracks", IndexPathPart(ti)};
        if (!t.is_object()) ctx.Fail("a track object", t);
        CheckKnownKeys(t, {"name", "type", "clips"}, ctx, "a track");
        TimelineTrack track;
        const json& name = JsonMember(t, "name");
        if (!name.is_string()) {
            ctx.fieldPath.push_back("name");
            ctx.Fail("a track name", name);
        }
        track.name = name.get<std::string>();
        // From here on errors name the track itself, so the field paths start again at "type" and
        // "clips" instead of carrying the track's index.
        ctx.object = "track \"" + track.name + "\"";
        const json& type = JsonMember(t, "type");
        // A type that is not text matches none of the names and ends in the Fail below.
        const std::string ty = type.is_string() ? type.get<std::string>() : std::string();
        ctx.fieldPath = {"type"};
        if (ty == "activation") track.type = TrackType::Activation;
        else if (ty == "animation") track.type = TrackType::Animation;
        else if (ty == "camera") track.type = TrackType::Camera;
        else ctx.Fail("\"activation\", \"animation\" or \"camera\"", type);
        ctx.fieldPath = {"clips"};
        const json& clips = JsonMember(t, "clips");
        // A track may leave out its clips. ClipAt then gives -1 throughout, so an activation track
        // keeps its object off for the whole timeline.
        if (!clips.is_null() && !clips.is_array()) ctx.Fail("a list of clips", clips);
        for (std::size_t ci = 0; !clips.is_null() && ci < clips.size(); ++ci) {
            const json& c = clips[ci];
            ctx.fieldPath = {"clips", IndexPathPart(ci)};
            if (!c.is_object()) ctx.Fail("a clip {\"start\", \"duration\"}", c);
            // Pose, state, loop and ease keys are accepted on animation tracks only; elsewhere
            // they are errors rather than being silently ignored.
            if (track.type == TrackType::Animation)
                CheckKnownKeys(c, {"start", "duration", "clip", "state", "loop", "easeIn", "easeOut"}, ctx, "an animation clip");
            else
                CheckKnownKeys(c, {"start", "duration"}, ctx, "a clip");
            TimelineClip clip;
            ctx.fieldPath.push_back("start");
            clip.start = Seconds(JsonMember(c, "start"), ctx, false);
            // Replaces the last part only, so the path moves from the clip's "start" to its
            // "duration" and still names the same clip.
            ctx.fieldPath.back() = "duration";
            clip.duration = Seconds(JsonMember(c, "duration"), ctx, true);
            if (track.type == TrackType::Animation) {
                const json& pose = JsonMember(c, "clip");
                const json& state = JsonMember(c, "state");
                ctx.fieldPath.back() = "clip";
                // The two tests are equal both when neither key is given and when both are, so
                // exactly one gets through. Director relies on this: without a pose clip it plays
                // the state.
                if (pose.is_null() == state.is_null()) ctx.Fail("either a pose \"clip\" or an animator \"state\"", c);
                if (!pose.is_null()) {
                    if (!pose.is_string()) ctx.Fail("a pose clip path", pose);
                    try {
                        clip.clip = Assets::Load<PoseClip>(pose.get<std::string>());
                    } catch (const ContentError& e) {
                        // The failure is reported again against this timeline's file and field,
                        // with the pose clip's own message kept as the cause.
                        ctx.Fail(std::string("a loadable pose clip: ") + e.what());
                    }
                } else {
                    ctx.fieldPath.back() = "state";
                    if (!state.is_string() || state.get<std::string>().empty()) ctx.Fail("a state name", state);
                    clip.state = state.get<std::string>();
                }
                ctx.fieldPath.back() = "loop";
                if (const json& l = JsonMember(c, "loop"); !l.is_null()) {
                    if (!l.is_boolean()) ctx.Fail("true or false", l);
                    clip.loop = l.get<bool>();
                }
                ctx.fieldPath.back() = "easeIn";
                if (const json& e = JsonMember(c, "easeIn"); !e.is_null()) clip.easeIn = static_cast<float>(Seconds(e, ctx, false));
                ctx.fieldPath.back() = "easeOut";
                if (const json& e = JsonMember(c, "easeOut"); !e.is_null()) clip.easeOut = static_cast<float>(Seconds(e, ctx, false));
            }
            // Tracks whose last clips end at 4 and 6.5 give 6.5, the duration used when the file
            // sets none.
            lastEnd = std::max(lastEnd, clip.end());
            track.clips.push_back(std::move(clip));
        }
        // A stable sort keeps file order among equal starts, and ClipAt searches from the back, so
        // the one written later wins. Clip indexes handed out afterwards refer to this sorted
        // order.
        std::stable_sort(track.clips.begin(), track.clips.end(),
                         [](const TimelineClip& a, const TimelineClip& b) { return a.start < b.start; });
        tl->tracks.push_back(std::move(track));
        // The next track has no name yet, and the fields after the loop belong to the timeline, so
        // errors must stop naming this track.
        ctx.object = "timeline";
    }
    ctx.fieldPath = {"duration"};
    // A given duration is not checked against the clips. If it is shorter than the last clip's
    // end, Director stops, holds or loops before that clip is over.
    if (const json& d = JsonMember(doc, "duration"); !d.is_null()) tl->duration = Seconds(d, ctx, false);
    else tl->duration = lastEnd;
    ctx.fieldPath = {"wrapMode"};
    // When the key is absent, the asset keeps the wrap mode it was constructed with.
    if (const json& w = JsonMember(doc, "wrapMode"); !w.is_null()) {
        const std::string mode = w.is_string() ? w.get<std::string>() : std::string();
        if (mode == "Hold") tl->wrapMode = DirectorWrapMode::Hold;
        else if (mode == "Loop") tl->wrapMode = DirectorWrapMode::Loop;
        else if (mode == "None") tl->wrapMode = DirectorWrapMode::None;
        else ctx.Fail("\"Hold\", \"Loop\" or \"None\"", w);
    }
    tl->path = file;
    return tl;
}

void TimelineAsset::RegisterLoader() {
    // The path serves both to read the file and to name it in error messages.
    Assets::RegisterLoader<TimelineAsset>([](const std::string& path) { return FromJson(ReadContentJson(path), path); });
}

namespace {
// The comma expression runs the registration while this constant is initialised, so no start-up
// code has to call it.
const bool registered = (TimelineAsset::RegisterLoader(), true);
}

}  // namespace engine
