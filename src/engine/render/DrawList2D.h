#pragma once
// Screen-space drawing shared by the user interface (which fills it each frame) and the renderer
// (which draws it over every camera). Pixels, origin bottom-left, straight alpha.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"

namespace engine {

// CPU-side pixels; the renderer uploads them and re-uploads when version changes.
class Texture2D : public Asset {
public:
    // Rgba8: four bytes a pixel. Coverage8: one byte a pixel, drawn as white with that alpha (a
    // glyph atlas: a quarter of the memory here and in the driver).
    enum class Format : std::uint8_t { Rgba8, Coverage8 };
    int width = 0, height = 0;
    Format format = Format::Rgba8;
    std::vector<std::uint8_t> pixels;  // rows top to bottom
    // Pixels that can be made again (a picture decoded afresh from its file's bytes): where this is
    // given, pixels may be empty; the renderer asks for them when it uploads and drops them after.
    std::function<std::vector<std::uint8_t>()> remakePixels;
    // Pixels made a band of rows at a time (a glyph atlas, rasterised again from the glyphs it
    // holds): where this is given, pixels stay empty and the renderer makes only the rows it uploads.
    std::function<void(int firstRow, int rowCount, std::uint8_t* out)> makeRows;
    // The rows [changedFirst, changedEnd) changed since version changedSince, the version a
    // renderer's copy last held in full: a copy of that version and height needs only these rows.
    // changedSince 0: the next upload is whole.
    std::uint64_t changedSince = 0;
    int changedFirst = 0, changedEnd = 0;
    // Texture coordinates are given for a picture this tall, of which only the top `height` rows
    // exist (0: height). A glyph atlas grows downwards this way while the coordinates of the glyphs
    // already placed stay as they are. A power of two times height, so that drawing scales exactly.
    int uvHeight = 0;
    std::size_t bytesPerPixel() const { return format == Format::Rgba8 ? 4 : 1; }
    std::size_t byteCount() const { return std::size_t(width) * std::size_t(height) * bytesPerPixel(); }
    // Whether there is a picture to draw: pixels in memory, or a way to make them.
    bool drawable() const { return width > 0 && height > 0 && (pixels.size() >= byteCount() || remakePixels || makeRows); }
    // Rows [first, end) hold new pixels (a new version).
    void RowsChanged(int first, int end) {
        if (changedFirst >= changedEnd) {
            changedFirst = first;
            changedEnd = end;
        } else {
            changedFirst = std::min(changedFirst, first);
            changedEnd = std::max(changedEnd, end);
        }
        ++version;
    }
    // Every pixel, however the texture keeps them (a copy: for tests and tools, not for frames).
    std::vector<std::uint8_t> AllPixels() const {
        if (pixels.size() >= byteCount() || (!remakePixels && !makeRows)) return pixels;
        if (remakePixels) return remakePixels();
        std::vector<std::uint8_t> all(byteCount(), 0);
        if (height > 0) makeRows(0, height, all.data());
        return all;
    }
    std::uint64_t version = 1;
    bool linearFilter = true;
    unsigned gpuHandle = 0;  // the renderer's
    std::uint64_t gpuVersion = 0;
    int gpuRows = 0;  // the renderer's: the height its copy was made with
};

struct Vertex2D {
    vec2 position;
    vec2 uv;
    vec4 color;
};

struct DrawCommand2D {
    const Texture2D* texture = nullptr;  // null: plain colour
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

class DrawList2D {
public:
    std::vector<Vertex2D> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<DrawCommand2D> commands;

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
    // Corners in pixels (bottom-left, bottom-right, top-right, top-left), uv likewise.
    void AddQuad(const vec2 corners[4], const vec2 uvs[4], vec4 color, const Texture2D* texture) {
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (int i = 0; i < 4; ++i) vertices.push_back({corners[i], uvs[i], color});
        if (commands.empty() || commands.back().texture != texture)
            commands.push_back({texture, static_cast<std::uint32_t>(indices.size()), 0});
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
        commands.back().indexCount += 6;
    }
    // The list the UI fills this frame and the renderer draws.
    static DrawList2D& Overlay() {
        static DrawList2D overlay;
        return overlay;
    }
};

}  // namespace engine
