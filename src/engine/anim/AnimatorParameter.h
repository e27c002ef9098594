#pragma once
// A parameter of an animator controller: its name, kind and default value.
#include <string>

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

const char* ParameterTypeName(AnimatorParameterType type);

}  // namespace engine
