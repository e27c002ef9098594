#pragma once
// A material asset: colour (multiplied with the mesh's vertex colours), lit or unlit, opaque or
// transparent. Content: content/assets/materials/NAME.json, e.g.
//   { "color": "#FFFFFF", "lit": true, "transparent": false, "grain": 1 }
// Renderers share the asset; Renderer::material() gives a renderer its own copy to tint at run time.
// A colour whose alpha is below 1 draws blended even on an opaque material, so fades just work.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"

namespace engine {

class Mesh;

template <typename T> struct Schema;

enum class BlendMode { Alpha = 0, Additive = 1 };

class Material : public Asset {
public:
    Material();
    Material(const Material& other);
    // A renderer's own copy of this look (Renderer::material): no asset of the content folder, so
    // it has no path; its memory is recycled, since effects come and go with copies of their own.
    static std::shared_ptr<Material> InstanceOf(const Material& source);
    struct WithoutPath {};
    Material(const Material& other, WithoutPath);
    Material& operator=(const Material&) = delete;

    Color color = Color::White();
    bool lit = true;
    bool transparent = false;
    BlendMode blend = BlendMode::Alpha;
    bool fog = true;           // distance fog applies
    bool doubleSided = false;  // no back-face culling
    float emission = 0.0f;     // 0 … 1: how much of the colour shows regardless of light
    float grain = 0.0f;        // 0 … 1: how strongly groomed lines mark the upward faces (snow)
    // The lines fade out between these distances from the camera, before they are finer than a
    // pixel and shimmer; snow wholly further away is drawn without them.
    static constexpr float kGrainFadeStart = 14.0f, kGrainFadeEnd = 38.0f;

    Color GetColor() const { return color; }
    // Every property that shows on screen is the same (path and id aside).
    bool LooksLike(const Material& other) const;
    void SetColor(Color c) { color = c; }
    // Drawn in the blended pass, back to front.
    // Alpha from which a colour counts as solid: blending it would change a channel by under 1/4 of a step.
    static constexpr float kOpaqueAlpha = 0.999f;
    bool isBlended() const { return transparent || blend == BlendMode::Additive || color.a < kOpaqueAlpha; }
    // A see-through material faded fully in over a mesh with no see-through colour: alpha blending
    // at full alpha gives what drawing it solid gives, so it can go with the opaque work, and the
    // depth test then spares what it hides (a backdrop faded in around the rider hides the far world).
    bool solidOn(const Mesh& mesh) const;
    // Materials with the same key draw in one batch; the colour travels per instance.
    std::uint32_t stateKey() const;

    std::uint64_t id;  // never reused

    static void Describe(Schema<Material>& s);
    static std::shared_ptr<Material> FromJson(JsonView doc, const std::string& file);
    static void RegisterLoader();
};

}  // namespace engine
