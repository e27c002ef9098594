/*
 * Builds sprites either by drawing a shape described in JSON or by decoding an image file.
 * Sprite::Load chooses by the file's ending, and both routes meet in FromPixels, which fills in
 * the texture and border. Shapes are signed distance functions sampled once per pixel into
 * one-byte coverage, while images keep their encoded bytes and a callback that decodes them again.
 * PlainCentre then tells whether the middle of a sliced sprite is one flat colour. Bad content is
 * reported by throwing ContentError.
 */
#include "engine/ui/Sprite.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/ContentJson.h"
#include "engine/core/Reflection.h"
#include "engine/platform/FileSystem.h"

namespace engine {

namespace {

float SegmentDistance(vec2 p, vec2 a, vec2 b) {
    const vec2 ab = b - a;
    // Projects p onto the line and clamps to the segment's ends. The small floor avoids dividing
    // by zero when a and b coincide.
    const float t = std::clamp(math::Dot(p - a, ab) / std::max(math::Dot(ab, ab), 1e-6f), 0.0f, 1.0f);
    return math::Length(p - (a + ab * t));
}

// Signed distance (negative inside) of a convex polygon given counter-clockwise.
float PolygonDistance(vec2 p, const std::vector<vec2>& poly) {
    float d = 1e9f;
    bool inside = true;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        d = std::min(d, SegmentDistance(p, a, b));
        const vec2 e = b - a, w = p - a;
        // A negative cross product puts p to the right of this edge, which is outside for
        // counter-clockwise corners; a clockwise polygon would come out inverted.
        if (e.x * w.y - e.y * w.x < 0) inside = false;
    }
    return inside ? -d : d;
}

vec4 ReadBorder(const json& j, const std::string& file) {
    // No border field means all zeros. The order is x left, y bottom, z right, w top, and
    // PlainCentre relies on it.
    vec4 border(0.0f);
    if (!j.contains("border")) return border;
    const json& b = j["border"];
    if (!b.is_array() || b.size() != 4) throw ContentError("content/" + file + ": field \"border\": expected [left, bottom, right, top]");
    for (int i = 0; i < 4; ++i) {
        if (!b[std::size_t(i)].is_number()) throw ContentError("content/" + file + ": field \"border\": expected numbers");
        border[i] = b[std::size_t(i)].get<float>();
    }
    return border;
}

std::shared_ptr<Sprite> DrawShape(const json& j, const std::string& file) {
    // Always throws; the return type is there so that callers can write return fail(...).
    auto fail = [&](const std::string& what) -> std::shared_ptr<Sprite> { throw ContentError("content/" + file + ": " + what); };
    if (!j.is_object()) return fail("expected an object with \"shape\"");
    if (j.contains("shape") && !j["shape"].is_string()) return fail("field \"shape\": expected roundedRect, circle, ring, check, arrow or edgeGlow, got " + DescribeJson(j["shape"]));
    const std::string shape = j.contains("shape") ? j["shape"].get<std::string>() : std::string();
    int w = 64, h = 64;
    if (j.contains("size")) {
        const json& s = j["size"];
        if (!s.is_array() || s.size() != 2 || !s[0].is_number_integer() || !s[1].is_number_integer())
            return fail("field \"size\": expected [width, height] in whole pixels");
        w = s[0].get<int>();
        h = s[1].get<int>();
    }
    if (w < 1 || h < 1 || w > 4096 || h > 4096) return fail("field \"size\": expected 1 … 4096 pixels per side");
    // A missing key takes the fallback, but a value of the wrong type is an error. fail throws, so
    // the read below it is not reached then.
    auto number = [&](const char* key, float fallback) {
        if (!j.contains(key)) return fallback;
        if (!j[key].is_number()) fail(std::string("field \"") + key + "\": expected a number");
        return j[key].get<float>();
    };
    // Defaults scale with the shorter side: a 64 by 64 shape gets a radius of 16 and a thickness
    // of 7.68.
    const float radius = number("radius", std::min(w, h) * 0.25f);
    const float thickness = number("thickness", std::min(w, h) * 0.12f);
    const vec2 half(w * 0.5f, h * 0.5f);

    // Takes a point in pixels with y upward and returns a distance in pixels, negative inside the
    // shape.
    std::function<float(vec2)> sdf;
    if (shape == "roundedRect") {
        // A radius beyond half the shorter side would turn the inner box inside out; at 64 by 32,
        // a radius of 40 becomes 16 and the ends are half circles.
        const float r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
        sdf = [=](vec2 p) {
            // q is the offset from the inner box that the corners are rounded around. For 64 by 64
            // and r = 16, the edge point (64, 32) gives q = (16, -16) and 16 + 0 - 16 = 0.
            const vec2 q = math::Abs(p - half) - (half - vec2(r));
            return math::Length(math::Max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
        };
    } else if (shape == "circle") {
        sdf = [=](vec2 p) { return math::Length(p - half) - std::min(half.x, half.y); };
    } else if (shape == "ring") {
        // The band lies within the inscribed circle: at 64 by 64 with thickness 7.68, its middle
        // radius is 28.16 and it runs from 24.32 to 32.
        sdf = [=](vec2 p) { return std::fabs(math::Length(p - half) - (std::min(half.x, half.y) - thickness * 0.5f)) - thickness * 0.5f; };
    } else if (shape == "check") {
        // Two strokes meeting at b, the lowest point as y runs upward; measuring distance to the
        // segments gives round ends.
        const vec2 a(w * 0.18f, h * 0.52f), b(w * 0.42f, h * 0.26f), c(w * 0.84f, h * 0.78f);
        sdf = [=](vec2 p) { return std::min(SegmentDistance(p, a, b), SegmentDistance(p, b, c)) - thickness * 0.5f; };
    } else if (shape == "arrow") {
        // A head over a stem, pointing "up" (the default), "down", "left" or "right": the picture
        // is the upward arrow read through a quarter or half turn.
        const std::string direction = j.contains("direction") && j["direction"].is_string() ? j["direction"].get<std::string>() : "up";
        if (direction != "up" && direction != "down" && direction != "left" && direction != "right")
            return fail("field \"direction\": expected up, down, left or right, got \"" + direction + "\"");
        // Both outlines are counter-clockwise, as PolygonDistance needs. The stem reaches up to
        // 0.52, past the head's base at 0.5, so no seam shows between them.
        const std::vector<vec2> head{{w * 0.08f, h * 0.5f}, {w * 0.92f, h * 0.5f}, {w * 0.5f, h * 0.98f}};
        const std::vector<vec2> stem{{w * 0.34f, h * 0.02f}, {w * 0.66f, h * 0.02f}, {w * 0.66f, h * 0.52f}, {w * 0.34f, h * 0.52f}};
        // Maps an output point back to the upward arrow, in fractions so that unequal sides still
        // fit. For "right", the middle of the right edge (1, 0.5) lands on (0.5, 1), by the tip.
        const auto upright = [=](vec2 p) {
            const vec2 u(p.x / w, p.y / h);
            if (direction == "down") return vec2(u.x * w, (1.0f - u.y) * h);
            if (direction == "left") return vec2(u.y * w, (1.0f - u.x) * h);
            if (direction == "right") return vec2((1.0f - u.y) * w, u.x * h);
            return p;
        };
        sdf = [=](vec2 p) {
            const vec2 q = upright(p);
            // The smaller of two distances is the union of the shapes.
            return std::min(PolygonDistance(q, head), PolygonDistance(q, stem));
        };
    } else if (shape == "edgeGlow") {
        // Full at the rectangle's edges and fading to nothing `thickness` pixels in: sliced with a
        // border that deep, it frames the screen and leaves a centre that is not drawn at all.
        const float depth = std::max(thickness, 1.0f);
        // The squared fade falls off faster near the inner end. With a depth of 8, a point 2
        // pixels in has fade 0.75, so it returns 0.5 - 0.5625 and ends up with coverage 0.5625.
        sdf = [=](vec2 p) {
            const float in = std::min(std::min(p.x, float(w) - p.x), std::min(p.y, float(h) - p.y));
            const float fade = std::clamp(1.0f - in / depth, 0.0f, 1.0f);
            // Coverage is taken as 0.5 - d below.
            return 0.5f - fade * fade;
        };
    } else {
        return fail("field \"shape\": expected roundedRect, circle, ring, check, arrow or edgeGlow, got \"" + shape + "\"");
    }
    // White shapes: only their coverage is kept, a quarter of the memory.
    std::vector<std::uint8_t> coverage(std::size_t(w) * std::size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d = sdf(vec2(x + 0.5f, y + 0.5f));
            // A pixel centre on the outline gets half coverage, and the ramp from full to none is
            // one pixel wide, which smooths the edge.
            const float alpha = std::clamp(0.5f - d, 0.0f, 1.0f);
            // Rows go top to bottom in the texture, as image files have them.
            coverage[std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x)] = std::uint8_t(std::lround(alpha * 255.0f));
        }
    return Sprite::FromPixels(w, h, std::move(coverage), ReadBorder(j, file), Texture2D::Format::Coverage8);
}

std::shared_ptr<Sprite> DecodeImage(const std::string& file) {
    auto bytes = fs::ReadFile(Assets::FullPath(file));
    if (!bytes) throw ContentError("content/" + file + ": cannot read the image file");
    // Decoded once here, so a broken file is refused as it loads; then only the file's bytes are
    // kept (a few kilobytes for a picture of 256 KB) and the renderer decodes them when it uploads.
    const auto encoded = std::make_shared<const std::string>(std::move(*bytes));
    auto decode = [encoded](int& w, int& h) -> std::vector<std::uint8_t> {
        int channels = 0;
        // The final 4 asks for RGBA whatever the file holds, so the copy below can count on four
        // bytes per pixel.
        stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(encoded->data()), int(encoded->size()), &w, &h, &channels, 4);
        if (!pixels) return {};
        std::vector<std::uint8_t> rgba(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
        stbi_image_free(pixels);
        return rgba;
    };
    int w = 0, h = 0;
    // This decode also fills in w and h, which FromPixels needs; its pixels are dropped.
    if (decode(w, h).empty()) throw ContentError("content/" + file + ": not a readable image (" + std::string(stbi_failure_reason()) + ")");
    vec4 border(0.0f);
    // The optional border sits beside the image under its full name plus .json, as in
    // "panel.png.json".
    if (Assets::Exists(file + ".json")) border = ReadBorder(ReadContentJson(file + ".json"), file + ".json");
    auto sprite = Sprite::FromPixels(w, h, {}, border);
    // Only pixels are returned; the size read again is discarded, as the texture already has it.
    sprite->texture->remakePixels = [decode] {
        int width = 0, height = 0;
        return decode(width, height);
    };
    return sprite;
}

// The constant exists so that its initialiser registers the loader during static initialisation.
const bool registered = [] {
    Assets::RegisterLoader<Sprite>([](const std::string& path) { return Sprite::Load(path); });
    return true;
}();

}  // namespace

// The pixel count is not checked against the size; DecodeImage relies on this to pass none.
std::shared_ptr<Sprite> Sprite::FromPixels(int width, int height, std::vector<std::uint8_t> pixels, vec4 border, Texture2D::Format format) {
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::make_shared<Texture2D>();
    sprite->texture->width = width;
    sprite->texture->height = height;
    sprite->texture->format = format;
    sprite->texture->pixels = std::move(pixels);
    sprite->border = border;
    return sprite;
}

bool Sprite::PlainCentre(vec4& colour) const {
    if (!texture) return false;
    const Texture2D& t = *texture;
    // The answer is cached per texture version and border. Pixels changed without a new version
    // would keep the old answer.
    if (_centreVersion != t.version || _centreBorder != border) {
        _centreVersion = t.version;
        _centreBorder = border;
        // Set before the tests, so an early return below is remembered as not plain.
        _centrePlain = false;
        const std::size_t bpp = t.bytesPerPixel();
        if (t.width <= 0 || t.height <= 0 || t.pixels.size() < std::size_t(t.width) * std::size_t(t.height) * bpp) return false;
        if (border.x + border.z >= float(t.width) || border.y + border.w >= float(t.height)) return false;  // no centre
        // The centre's texels and one more on each side: a filtered sample at its edge reads those.
        // Rows run top to bottom, so the top border (w) is where rows start.
        const int x0 = std::max(0, int(std::floor(border.x)) - 1), x1 = std::min(t.width, int(std::ceil(float(t.width) - border.z)) + 1);
        // With a height of 64, a top border of 20 and a bottom border of 10, this covers rows 19
        // to 54.
        const int y0 = std::max(0, int(std::floor(border.w)) - 1), y1 = std::min(t.height, int(std::ceil(float(t.height) - border.y)) + 1);
        if (x0 >= x1 || y0 >= y1) return false;
        const std::uint8_t* first = &t.pixels[(std::size_t(y0) * std::size_t(t.width) + std::size_t(x0)) * bpp];
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (std::memcmp(&t.pixels[(std::size_t(y) * std::size_t(t.width) + std::size_t(x)) * bpp], first, bpp) != 0) return false;
        _centrePlain = true;
        // One-byte textures hold coverage only, so they count as white with that byte as alpha:
        // 128 gives about 0.502.
        _centreColour = bpp == 4 ? vec4(first[0], first[1], first[2], first[3]) / 255.0f : vec4(1.0f, 1.0f, 1.0f, first[0] / 255.0f);
    }
    // The caller's colour is left untouched when the centre is not plain.
    if (_centrePlain) colour = _centreColour;
    return _centrePlain;
}

std::shared_ptr<Sprite> Sprite::Load(const std::string& path) {
    if (!Assets::Exists(path)) throw ContentError("content/" + path + ": no such sprite");
    std::shared_ptr<Sprite> sprite;
    if (path.size() > 5 && path.substr(path.size() - 5) == ".json") sprite = DrawShape(ReadContentJson(path), path);
    else sprite = DecodeImage(path);
    // FromPixels knows no path, so both routes get it here.
    sprite->path = path;
    sprite->texture->path = path;
    return sprite;
}

}  // namespace engine
