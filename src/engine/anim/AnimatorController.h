#pragma once
// An animator controller: the parameters, states and transitions an Animator runs. Shared, read-only
// after loading; each Animator keeps its own parameter values, state times and hook copies.
//
// Content (content/assets/anim/NAME.json), documented in content/assets/anim/README.md:
//   { "parameters": [ {"name": "Jump", "type": "trigger"}, {"name": "Horizontal", "type": "float", "default": 0} ],
//     "defaultState": "Ride",
//     "states": [ { "name": "Ride", "blend": {"parameter": "Horizontal", "clips": [ {"clip": "...", "threshold": -1} ]},
//                   "speed": 1, "loop": true,
//                   "transitions": [ {"to": "Jump", "conditions": [ {"parameter": "Jump", "mode": "If"} ], "duration": 0.1} ],
//                   "behaviours": [ {"type": "ChangeAnimationInt", "fields": {...}} ] } ],
//     "anyStateTransitions": [ ... ] }
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/PoseClip.h"
#include "engine/core/Assets.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int destination = -1;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalised time of the source state (1 = one full pass)
    float duration = 0.0f;  // seconds of cross-fade; 0 switches at once
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct BlendChild {
    std::shared_ptr<PoseClip> clip;
    float threshold = 0.0f;
};

struct HookSpec {
    std::string type;
    json fields;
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

class AnimatorController : public Asset {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    int defaultState = 0;

    int FindParameter(const std::string& name) const;
    int FindState(const std::string& name) const;

    // Parses a controller; clips load through Assets. Errors name the file, the state and the field.
    static std::shared_ptr<AnimatorController> FromJson(const json& doc, const std::string& file);
    static void RegisterLoader();
};

const char* ParameterTypeName(AnimatorParameterType type);

}  // namespace engine
