#pragma once
// An animator state as loaded: one clip or a 1-D blend of clips, its transitions and the state
// hooks (behaviours) it runs, by type name and fields.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorTransition.h"
#include "engine/anim/PoseClip.h"
#include "engine/core/JsonView.h"

namespace engine {

struct BlendChild {
    std::shared_ptr<PoseClip> clip;
    float threshold = 0.0f;
};

struct HookSpec {
    std::string type;
    JsonValue fields;  // null when the hook sets none
};

struct AnimatorStateDef {
    std::string name;
    std::shared_ptr<PoseClip> clip;  // a single clip, or
    int blendParameter = -1;         // a 1-D blend of clips by a float parameter
    std::vector<BlendChild> blend;   // sorted by threshold
    float speed = 1.0f;
    bool loop = true;
    std::vector<AnimatorTransition> transitions;
    std::vector<HookSpec> behaviours;

    bool IsBlend() const { return blendParameter >= 0; }
};

}  // namespace engine
