/*
 * Loads pose clips from JSON and samples their curves at a given time. FromJson checks each curve
 * and keeps its keys in strictly rising time order, and PoseCurve::Sample relies on that order to
 * find the two keys around a time and blend between them by step, line or spline. ApplyCurveValue
 * places a sampled value in the matching part of a joint's offset. A constant at the end registers
 * the loader with Assets during static initialisation.
 */
#include "engine/anim/PoseClip.h"

#include <algorithm>

#include "engine/core/ContentError.h"
#include "engine/core/ContentJson.h"

namespace engine {

namespace {

// Runs from p1 at t = 0 to p2 at t = 1, with p0 and p3 only bending the path. For 0, 0, 10, 10 it
// gives about 2.03 at t = 0.25, where a straight line would give 2.5.
vec3 CatmullRom(vec3 p0, vec3 p1, vec3 p2, vec3 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

vec3 ReadVec3(const json& j, LoadContext& ctx) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
        ctx.Fail("an array of 3 numbers", j);
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

}  // namespace

vec3 PoseCurve::Sample(float time) const {
    // An empty curve gives the neutral value of its property, which for scale is 1, since 0 would
    // collapse the joint.
    if (keys.empty()) return property == PoseProperty::Scale ? vec3(1.0f) : vec3(0.0f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Keys are few per curve; the first key after time bounds the segment.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const PoseKey& k) { return t < k.time; });
    // A time strictly between the first and last key makes next neither begin nor end, so i0 is in
    // range. A time equal to an inner key's selects that key as a: with keys at 0, 1 and 3, time 1
    // gives i1 = 2 and i0 = 1, so a step takes effect exactly at its key.
    const std::size_t i1 = static_cast<std::size_t>(next - keys.begin());
    const std::size_t i0 = i1 - 1;
    const PoseKey& a = keys[i0];
    const PoseKey& b = keys[i1];
    const float span = b.time - a.time;
    const float t = span > 0.0f ? (time - a.time) / span : 1.0f;
    switch (interpolation) {
        case PoseInterpolation::Step: return a.value;
        case PoseInterpolation::Linear: return a.value + (b.value - a.value) * t;
        case PoseInterpolation::Smooth: {
            // End segments mirror their neighbour so the curve starts and ends without overshoot.
            const vec3 before = i0 > 0 ? keys[i0 - 1].value : a.value - (b.value - a.value);
            // With only two keys both ends are mirrored and the spline becomes a straight line:
            // values 0 and 10 use -10, 0, 10, 20, giving 2.5 at t = 0.25.
            const vec3 after = i1 + 1 < keys.size() ? keys[i1 + 1].value : b.value + (b.value - a.value);
            return CatmullRom(before, a.value, b.value, after, t);
        }
    }
    return a.value;
}

// Changes one part of the offset and leaves the others, so separate curves can build up one joint;
// for two curves on the same property the later call wins.
void ApplyCurveValue(JointOffset& joint, PoseProperty property, vec3 value) {
    switch (property) {
        case PoseProperty::Position: joint.position = value; break;
        // Angles are still plain degrees per axis while Sample blends them, so linear keys of 350
        // and 10 meet at 180 halfway instead of crossing 0.
        case PoseProperty::Rotation: joint.rotation = math::EulerDegrees(value); break;
        case PoseProperty::Scale: joint.scale = value; break;
    }
}

std::shared_ptr<PoseClip> PoseClip::FromJson(JsonView view, const std::string& file) {
    const json& doc = Unwrap(view);
    LoadContext ctx;
    ctx.file = file;
    ctx.object = "pose clip";
    if (!doc.is_object()) ctx.Fail("a pose clip: an object with \"curves\"", doc);
    auto clip = std::make_shared<PoseClip>();
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "length" && it.key() != "loop" && it.key() != "curves") {
            ctx.fieldPath = {it.key()};
            ctx.Fail("a known key of a pose clip (length, loop, curves)", it.key());
        }
    if (!doc.contains("curves") || !doc["curves"].is_array()) {
        ctx.fieldPath = {"curves"};
        ctx.Fail("a list of curves", doc.contains("curves") ? doc["curves"] : json());
    }
    float lastKey = 0.0f;
    const json& curves = doc["curves"];
    for (std::size_t ci = 0; ci < curves.size(); ++ci) {
        const json& c = curves[ci];
        ctx.fieldPath = {"curves", IndexPathPart(ci)};
        if (!c.is_object()) ctx.Fail("a curve object", c);
        PoseCurve curve;
        if (!c.contains("path") || !c["path"].is_string() || c["path"].get<std::string>().empty()) {
            ctx.fieldPath.push_back("path");
            ctx.Fail("the name or path of a child transform", c.contains("path") ? c["path"] : json());
        }
        curve.path = c["path"].get<std::string>();
        // Leaving the property out means rotation. A value that is not a string becomes a word no
        // branch accepts, so it fails below like an unknown name.
        const std::string prop = !c.contains("property") ? std::string("rotation")
                                 : c["property"].is_string() ? c["property"].get<std::string>()
                                                             : std::string("?");
        if (prop == "position") curve.property = PoseProperty::Position;
        else if (prop == "rotation") curve.property = PoseProperty::Rotation;
        else if (prop == "scale") curve.property = PoseProperty::Scale;
        else {
            ctx.fieldPath.push_back("property");
            ctx.Fail("\"position\", \"rotation\" or \"scale\"", c["property"]);
        }
        const std::string interp = c.contains("interpolation") && c["interpolation"].is_string()
                                       ? c["interpolation"].get<std::string>()
                                       : (c.contains("interpolation") ? std::string("?") : std::string("linear"));
        if (interp == "linear") curve.interpolation = PoseInterpolation::Linear;
        else if (interp == "smooth") curve.interpolation = PoseInterpolation::Smooth;
        else if (interp == "step") curve.interpolation = PoseInterpolation::Step;
        else {
            ctx.fieldPath.push_back("interpolation");
            ctx.Fail("\"linear\", \"smooth\" or \"step\"", c["interpolation"]);
        }
        if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty()) {
            ctx.fieldPath.push_back("keys");
            ctx.Fail("a non-empty list of keys [time, [x, y, z]]", c.contains("keys") ? c["keys"] : json());
        }
        const json& keys = c["keys"];
        for (std::size_t ki = 0; ki < keys.size(); ++ki) {
            ctx.fieldPath = {"curves", IndexPathPart(ci), "keys", IndexPathPart(ki)};
            const json& k = keys[ki];
            if (!k.is_array() || k.size() != 2 || !k[0].is_number()) ctx.Fail("a key [time, [x, y, z]]", k);
            PoseKey key;
            key.time = k[0].get<float>();
            if (!std::isfinite(key.time) || key.time < 0.0f) ctx.Fail("a key time of 0 or more seconds", k[0]);
            // Strict order is what the search in Sample needs, and it keeps the span between
            // neighbouring keys above 0.
            if (!curve.keys.empty() && key.time <= curve.keys.back().time)
                ctx.Fail("a key time later than the previous key's", k[0]);
            key.value = ReadVec3(k[1], ctx);
            curve.keys.push_back(key);
        }
        lastKey = std::max(lastKey, curve.keys.back().time);
        clip->curves.push_back(std::move(curve));
    }
    ctx.fieldPath = {"length"};
    if (doc.contains("length")) {
        if (!doc["length"].is_number() || !(doc["length"].get<float>() > 0.0f)) ctx.Fail("a length above 0 seconds", doc["length"]);
        clip->length = doc["length"].get<float>();
    } else {
        // Without a length the clip ends at the latest key of its curves: last keys at 1.5 and 2
        // give 2. No curves, or only keys at time 0, give 0.
        clip->length = lastKey;
    }
    ctx.fieldPath = {"loop"};
    if (doc.contains("loop")) {
        if (!doc["loop"].is_boolean()) ctx.Fail("true or false", doc["loop"]);
        clip->loop = doc["loop"].get<bool>();
    }
    clip->path = file;
    return clip;
}

std::shared_ptr<PoseClip> PoseClip::Load(const std::string& path) { return FromJson(ReadContentJson(path), path); }

void PoseClip::RegisterLoader() {
    Assets::RegisterLoader<PoseClip>([](const std::string& path) { return Load(path); });
}

namespace {
// Initialising this constant is what calls RegisterLoader; its value is not used.
const bool registered = (PoseClip::RegisterLoader(), true);
}

}  // namespace engine
