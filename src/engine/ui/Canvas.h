#pragma once
// A screen-space canvas: the root of a UI tree. Its rectangle covers the screen in canvas units
// (the reference resolution scaled to the window) and its scale maps canvas units to pixels, so
// every element below it has its screen position in pixels as its world position.
//
// The scale blends the width and height ratios to the reference resolution logarithmically
// (matchWidthOrHeight 0 = width only, 1 = height only). Canvases draw in sortingOrder, then
// in hierarchy order; elements inside a canvas draw in hierarchy order.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas : public Behaviour {
public:
    Canvas();
    static void Describe(Schema<Canvas>& s);

    vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // Canvas units to pixels (1 at the reference resolution).
    float scaleFactor() const { return _scaleFactor; }
    RectTransform* rectTransform() const;
    // The screen canvas this one sits in (itself when it is a root canvas).
    bool isRootCanvas() const;
    // Fits the root rectangle to the screen; called by the UI system every frame.
    void FitToScreen();

    static float ScaleFor(vec2 screen, vec2 reference, float match);
    // Enabled root canvases, in the order they draw (the list is reused: copy it to keep it).
    static const std::vector<Canvas*>& ActiveCanvasesInDrawOrder();
    // Every enabled canvas, nested ones included, in the order they were enabled.
    static const std::vector<Canvas*>& AllEnabled();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float _scaleFactor = 1.0f;
};

}  // namespace engine
