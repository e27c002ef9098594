#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/Reflection.h"

DESCRIBE_ENUM(engine::ImageType, {"Simple", 0}, {"Sliced", 1});

namespace engine {

void Image::Describe(Schema<Image>& s) {
    s.Base<Graphic>();
    s.Field("sprite", &Image::sprite);
    s.Field("type", &Image::type);
    s.Field("preserveAspect", &Image::preserveAspect);
}
REGISTER_COMPONENT(Image);

namespace {

// Texture rows run top to bottom, so v = 0 is the top edge.
void AddLocalQuad(DrawList2D& list, const mat4& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                  vec4 color, const Texture2D* tex) {
    const vec2 corners[4] = {vec2(m * vec4(x0, y0, 0, 1)), vec2(m * vec4(x1, y0, 0, 1)), vec2(m * vec4(x1, y1, 0, 1)),
                             vec2(m * vec4(x0, y1, 0, 1))};
    const vec2 uvs[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    list.AddQuad(corners, uvs, color, tex);
}

}  // namespace

void Image::Populate(DrawList2D& list) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const vec4 c = drawColor();
    if (c.w <= 0.0f) return;
    Rect r = rt->rect();
    const mat4& m = rt->localToWorldMatrix();
    const Texture2D* tex = sprite && sprite->texture ? sprite->texture.get() : nullptr;
    if (!tex) {
        AddLocalQuad(list, m, r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, c, nullptr);
        return;
    }
    const vec2 size = sprite->size();
    if (preserveAspect && size.x > 0 && size.y > 0 && r.width > 0 && r.height > 0) {
        const float s = std::min(r.width / size.x, r.height / size.y);
        const vec2 fitted = size * s;
        r = {r.x + (r.width - fitted.x) * 0.5f, r.y + (r.height - fitted.y) * 0.5f, fitted.x, fitted.y};
    }
    const vec4 b = sprite->border;
    if (type != ImageType::Sliced || b == vec4(0.0f)) {
        AddLocalQuad(list, m, r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, c, tex);
        return;
    }
    // Nine slices: the border keeps its size in canvas units; a rectangle smaller than the border
    // shrinks the border evenly instead of folding it over.
    float left = b.x, bottom = b.y, right = b.z, top = b.w;
    const float fx = left + right > r.width && left + right > 0 ? r.width / (left + right) : 1.0f;
    const float fy = bottom + top > r.height && bottom + top > 0 ? r.height / (bottom + top) : 1.0f;
    left *= fx, right *= fx, bottom *= fy, top *= fy;
    const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    const float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
    const float us[4] = {0, b.x / size.x, 1 - b.z / size.x, 1};
    // v runs from the top; ys run from the bottom.
    const float vs[4] = {1, 1 - b.y / size.y, b.w / size.y, 0};
    // A plain centre (most of a stretched panel) goes last and without the texture: a software
    // rasteriser would filter a texture for every one of its pixels. The slices never overlap, so
    // the order does not change the picture.
    vec4 centre;
    const bool plainCentre = sprite->PlainCentre(centre);
    for (int iy = 0; iy < 3; ++iy)
        for (int ix = 0; ix < 3; ++ix) {
            if (xs[ix + 1] <= xs[ix] || ys[iy + 1] <= ys[iy] || (plainCentre && ix == 1 && iy == 1)) continue;
            AddLocalQuad(list, m, xs[ix], ys[iy], xs[ix + 1], ys[iy + 1], us[ix], vs[iy + 1], us[ix + 1], vs[iy], c, tex);
        }
    // A see-through centre (a frame around the screen) changes no pixel: it is not drawn at all.
    if (plainCentre && xs[2] > xs[1] && ys[2] > ys[1] && c.w * centre.w > 0.0f)
        AddLocalQuad(list, m, xs[1], ys[1], xs[2], ys[2], us[1], vs[2], us[2], vs[1], c * centre, nullptr);
}

}  // namespace engine
