/*
 * Gives drawn elements their shared parts: reflected fields, lookups of the rectangle and canvas,
 * the tinted colour, and a default hit test that reports a miss when the object's transform is not
 * a RectTransform.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Canvas.h"

namespace engine {

Graphic::Graphic() { ReceiveFrameCalls(false, false, false); }

void Graphic::Describe(Schema<Graphic>& s) {
    s.Field("color", &Graphic::color);
    s.Field("raycastTarget", &Graphic::raycastTarget);
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(); }

vec4 Graphic::drawColor() const { return color.ToVec4() * _tint.ToVec4(); }

bool Graphic::Raycast(vec2 screenPoint) const {
    const RectTransform* rt = rectTransform();
    return rt && rt->ContainsScreenPoint(screenPoint);
}

}  // namespace engine
