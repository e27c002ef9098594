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

#include "engine/anim/AnimatorParameter.h"
#include "engine/anim/AnimatorStateDef.h"
#include "engine/anim/AnimatorTransition.h"
#include "engine/core/Assets.h"

namespace engine {

class AnimatorController : public Asset {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    int defaultState = 0;

    int FindParameter(const std::string& name) const;
    int FindState(const std::string& name) const;

    // Parses a controller; clips load through Assets. Errors name the file, the state and the field.
    static std::shared_ptr<AnimatorController> FromJson(JsonView doc, const std::string& file);
    static void RegisterLoader();
};

}  // namespace engine
