#pragma once
// A picture for images: RGBA pixels plus a nine-slice border (pixels kept unscaled at each edge).
//
// Content: "assets/sprites/NAME.png" (any image stb_image reads), or "assets/sprites/NAME.json",
// a shape drawn at load time so simple UI pieces need no image files:
//   {"shape": "roundedRect" | "circle" | "ring" | "check" | "arrow",
//    "size": [w, h], "radius": r, "thickness": t, "border": [left, bottom, right, top],
//    "direction": "up" | "down" | "left" | "right"   (arrows only; default up)}
// A .png may have a sidecar "NAME.png.json" with {"border": [...]}.
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList2D.h"

namespace engine {

class Sprite : public Asset {
public:
    std::shared_ptr<Texture2D> texture;
    vec4 border{0.0f};  // left, bottom, right, top, in pixels
    vec2 size() const { return texture ? vec2(float(texture->width), float(texture->height)) : vec2(0.0f); }
    // True when every pixel a stretched nine-slice centre samples is one colour (a panel's fill), which
    // then goes to `colour` (straight RGBA, 0..1): such a centre can be drawn without the texture.
    // Remembered until the pixels or the border change.
    bool PlainCentre(vec4& colour) const;

    static std::shared_ptr<Sprite> Load(const std::string& path);
    // A sprite from pixels made in code (tests, generated content).
    // pixels: rows top to bottom, in format (four bytes a pixel, or one of coverage for a white shape).
    static std::shared_ptr<Sprite> FromPixels(int width, int height, std::vector<std::uint8_t> pixels, vec4 border = vec4(0.0f),
                                              Texture2D::Format format = Texture2D::Format::Rgba8);

private:
    mutable vec4 _centreBorder{-1.0f}, _centreColour{0.0f};
    mutable std::uint64_t _centreVersion = 0;
    mutable bool _centrePlain = false;
};

}  // namespace engine
