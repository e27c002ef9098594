/*
 * Holds one process-wide table of GL entry points, filled by Load and emptied by Unload, and reads
 * a drawn frame back as an image. ReadPixels returns false until a Load has found the required
 * functions.
 */
#include "engine/render/gl/GlApi.h"

#include <cstring>
#include <vector>

namespace engine::gl {

Api& api() {
    static Api a;
    return a;
}

bool Load(const std::function<void*(const char*)>& getProc, bool es) {
    Api& a = api();
    // Starts from an empty table, so a repeated Load keeps no pointer, framebuffer or missing name
    // of an earlier context.
    a = Api{};
    a.es = es;
#define PD_GL_LOAD(type, name)                                                  \
    a.name = reinterpret_cast<type>(getProc("gl" #name));                       \
    if (!a.name && a.missing.empty()) a.missing = "gl" #name;
    PD_GL_FUNCTIONS(PD_GL_LOAD)
#undef PD_GL_LOAD
    a.ReleaseShaderCompiler = reinterpret_cast<PFNGLRELEASESHADERCOMPILERPROC>(getProc("glReleaseShaderCompiler"));
    a.loaded = a.missing.empty();
    return a.loaded;
}

void Unload() { api() = Api{}; }

bool ReadPixels(int width, int height, std::vector<unsigned char>& rgba) {
    Api& g = api();
    if (!g.loaded || width <= 0 || height <= 0) return false;
    const std::size_t row = std::size_t(width) * 4;
    std::vector<unsigned char> raw(row * std::size_t(height));
    g.PixelStorei(GL_PACK_ALIGNMENT, 1);
    g.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (g.GetError() != GL_NO_ERROR) return false;
    // GL's rows start at the bottom; images start at the top.
    rgba.resize(raw.size());
    // For a height of 3, output row 0 comes from raw row 2.
    for (int y = 0; y < height; ++y) std::memcpy(&rgba[std::size_t(y) * row], &raw[std::size_t(height - 1 - y) * row], row);
    return true;
}

}  // namespace engine::gl
