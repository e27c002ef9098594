/*
 * Builds materials from JSON, copies them for single renderers and derives the key that groups
 * their draws. RegisterLoader turns an asset path into a file name and passes the document to
 * FromJson, which reads the described fields and checks the two ranged ones. Each construction,
 * copies included, takes a fresh id.
 */
#include "engine/render/Material.h"

#include <atomic>

#include "engine/core/ContentJson.h"
#include "engine/core/RecycledBlocks.h"
#include "engine/render/Mesh.h"
#include "engine/core/Reflection.h"

DESCRIBE_ENUM(engine::BlendMode, {"Alpha", 0}, {"Additive", 1});

namespace engine {

namespace {
std::uint64_t NextMaterialId() {
    // Atomic, so materials made on different threads still get distinct ids.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
}  // namespace

Material::Material() : id(NextMaterialId()) {}

Material::Material(const Material& other) : Material(other, WithoutPath{}) { path = other.path; }

// The fields are listed by hand, so a new visible property must be added here, in LooksLike and in
// Describe. The path is not copied.
Material::Material(const Material& other, WithoutPath)
    : color(other.color),
      lit(other.lit),
      transparent(other.transparent),
      blend(other.blend),
      fog(other.fog),
      doubleSided(other.doubleSided),
      emission(other.emission),
      grain(other.grain),
      id(NextMaterialId()) {}

std::shared_ptr<Material> Material::InstanceOf(const Material& source) {
    return std::allocate_shared<Material>(RecycledAllocator<Material>(), source, WithoutPath{});
}

bool Material::LooksLike(const Material& o) const {
    return color == o.color && lit == o.lit && transparent == o.transparent && blend == o.blend && fog == o.fog && doubleSided == o.doubleSided &&
           emission == o.emission && grain == o.grain;
}

// Bits 0 to 4 hold the flags, 8 to 15 emission and 16 to 23 grain. A lit, fogged, opaque material
// gives 1 + 8 = 9, and emission 0.5 adds 127 << 8. Of the colour only alpha counts, through
// isBlended.
std::uint32_t Material::stateKey() const {
    const auto em = static_cast<std::uint32_t>(std::clamp(emission, 0.0f, 1.0f) * 255.0f);
    const auto gr = static_cast<std::uint32_t>(std::clamp(grain, 0.0f, 1.0f) * 255.0f);
    return (lit ? 1u : 0u) | (isBlended() ? 2u : 0u) | (blend == BlendMode::Additive ? 4u : 0u) | (fog ? 8u : 0u) |
           (doubleSided ? 16u : 0u) | (em << 8) | (gr << 16);
}

void Material::Describe(Schema<Material>& s) {
    s.Field("color", &Material::color);
    s.Field("lit", &Material::lit);
    s.Field("transparent", &Material::transparent);
    s.Field("blend", &Material::blend);
    s.Field("fog", &Material::fog);
    s.Field("doubleSided", &Material::doubleSided);
    s.Field("emission", &Material::emission);
    s.Field("grain", &Material::grain);
}

std::shared_ptr<Material> Material::FromJson(JsonView view, const std::string& file) {
    const json& doc = Unwrap(view);
    LoadContext ctx;
    ctx.file = file;
    ctx.object = "material";
    auto m = std::make_shared<Material>();
    Codec<Material>::Read(doc, *m, ctx);
    // Written as a negated range so that NaN fails too.
    if (!(m->emission >= 0.0f && m->emission <= 1.0f)) {
        ctx.fieldPath = {"emission"};
        ctx.Fail("a number from 0 to 1", json(m->emission));
    }
    if (!(m->grain >= 0.0f && m->grain <= 1.0f)) {
        ctx.fieldPath = {"grain"};
        ctx.Fail("a number from 0 to 1", json(m->grain));
    }
    return m;
}

void Material::RegisterLoader() {
    Assets::RegisterLoader<Material>([](const std::string& path) {
        // "snow" becomes "snow.json", while "snow.json" stays as it is.
        const std::string file = path.size() > 5 && path.substr(path.size() - 5) == ".json" ? path : path + ".json";
        return FromJson(ReadContentJson(file), file);
    });
}

bool Material::solidOn(const Mesh& mesh) const {
    return transparent && blend == BlendMode::Alpha && color.a >= kOpaqueAlpha && mesh.opaqueColours();
}

}  // namespace engine
