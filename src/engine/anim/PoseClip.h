#pragma once
// A pose clip: keyframed local position, rotation and scale of named child transforms of a model,
// stored as offsets from the model's bind pose so that one clip fits every copy of the model.
//
// Content (content/assets/anim/...json):
//   { "length": 1.0, "loop": true,
//     "curves": [ { "path": "Hips/Spine", "property": "rotation", "interpolation": "smooth",
//                   "keys": [[0, [0, 0, 0]], [0.5, [10, 0, 0]], [1, [0, 0, 0]]] } ] }
// "property": "position" (added to the bind position), "rotation" (Euler degrees, applied after the
// bind rotation; values beyond 360 spin further), "scale" (multiplies the bind scale).
// "interpolation": "linear" (default), "smooth" (Catmull-Rom through the keys) or "step".
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"

namespace engine {

enum class PoseProperty { Position, Rotation, Scale };
enum class PoseInterpolation { Linear, Smooth, Step };

struct PoseKey {
    float time = 0.0f;
    vec3 value{0.0f};
};

struct PoseCurve {
    // "Hips/Spine/Chest", a single joint name found anywhere below the animator, or "." (or the
    // animator's own object name) for the animated object itself
    std::string path;
    PoseProperty property = PoseProperty::Rotation;
    PoseInterpolation interpolation = PoseInterpolation::Linear;
    std::vector<PoseKey> keys;  // sorted by time, at least one

    vec3 Sample(float time) const;
};

// One joint's offset from its bind pose.
struct JointOffset {
    vec3 position{0.0f};
    quat rotation{1, 0, 0, 0};
    vec3 scale{1.0f};
};

class PoseClip : public Asset {
public:
    float length = 0.0f;  // seconds; the last key's time unless the file says otherwise
    bool loop = false;    // the clip's own wish; a state or timeline clip may override it
    std::vector<PoseCurve> curves;

    // Parses a clip document; errors name the file and the field.
    static std::shared_ptr<PoseClip> FromJson(JsonView doc, const std::string& file);
    static std::shared_ptr<PoseClip> Load(const std::string& path);
    // The loader registered with Assets (also called by the animation service).
    static void RegisterLoader();
};

// Turns a sampled curve value into the joint offset it stands for.
void ApplyCurveValue(JointOffset& joint, PoseProperty property, vec3 value);

}  // namespace engine
