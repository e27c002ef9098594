#pragma once
// The renderer's shaders. Each body is written once, in the common subset of GLSL 3.30 core and
// GLSL ES 3.00; WithHeader puts the right #version line in front.
#include <string>
#include <vector>

namespace engine::gl {

struct ShaderPair {
    const char* name;
    const char* vertex;
    const char* fragment;
};

// Mesh (lit or unlit, instanced), dynamic geometry (particles, trails) and the screen overlay.
const std::vector<ShaderPair>& Shaders();
std::string WithHeader(const char* body, bool es);

}  // namespace engine::gl
