#pragma once
// Base of everything a canvas draws: a colour, a tint set by controls (pressed, disabled) and
// whether the element catches the pointer. Each graphic adds its quads to the overlay draw list
// in world space (screen pixels).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;

class Graphic : public Behaviour {
public:
    Graphic();
    static void Describe(Schema<Graphic>& s);

    Color color = Color::White();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;
    // The colour as drawn: colour times the tint of the control that owns it.
    vec4 drawColor() const;
    void SetTint(Color tint) { _tint = tint; }
    Color tint() const { return _tint; }

    // Adds this graphic's quads; the UI system calls it in hierarchy order.
    virtual void Populate(DrawList2D& list) = 0;
    // Whether a screen point hits this graphic (its rectangle by default).
    virtual bool Raycast(vec2 screenPoint) const;

private:
    Color _tint = Color::White();
};

}  // namespace engine
