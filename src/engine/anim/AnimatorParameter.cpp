/*
 * Turns a parameter kind into the lower-case word controller JSON uses for it, or "?" for a value
 * outside the enum.
 */
#include "engine/anim/AnimatorParameter.h"

namespace engine {

const char* ParameterTypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

}  // namespace engine
