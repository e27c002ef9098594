#pragma once
// A layout rectangle: anchors (fractions of the parent rectangle), a pivot (fraction of its own),
// an anchored position (pivot relative to the anchor point, in canvas units) and a size delta.
//
// The rectangle keeps its Transform's local position equal to the layout, so that under a screen
// canvas an element's world position is its screen position in pixels (origin bottom-left, z = 0).
// Setting the position through the Transform (game code moving elements in screen pixels) moves the
// anchored position to match. Setters lay out the element and its descendants at once; values
// written by content files are applied by the UI system's layout pass before the frame is drawn.
#include <cstddef>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"

namespace engine {

class RectTransform : public Transform {
public:
    RectTransform();
    ~RectTransform() override;
    static void Describe(Schema<RectTransform>& s);

    vec2 anchorMin() const { return _anchorMin; }
    vec2 anchorMax() const { return _anchorMax; }
    vec2 pivot() const { return _pivot; }
    vec2 anchoredPosition() const { return _anchoredPosition; }
    vec2 sizeDelta() const { return _sizeDelta; }
    void SetAnchorMin(vec2 v);
    void SetAnchorMax(vec2 v);
    void SetAnchors(vec2 min, vec2 max);
    void SetPivot(vec2 v);
    void SetAnchoredPosition(vec2 v);
    void SetSizeDelta(vec2 v);
    // Sets the size along one axis (0 = x, 1 = y) whatever the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // Size in canvas units (the parent's rectangle between the anchors, plus the size delta).
    vec2 size() const;
    // The rectangle in its own local space: x, y of the bottom-left corner relative to the pivot.
    Rect rect() const;
    // Corners in world space (screen pixels under a screen canvas): bottom-left, bottom-right,
    // top-right, top-left.
    void GetWorldCorners(vec3 out[4]) const;
    // The screen-space bounds of the world corners (for overlap tests between elements).
    Rect worldRect() const;
    // Whether a screen point lies inside the rectangle (as transformed: scale, rotation).
    bool ContainsScreenPoint(vec2 screenPoint) const;
    // A screen point in the rectangle's local space (relative to the pivot); false if degenerate.
    bool ScreenPointToLocal(vec2 screenPoint, vec2& local) const;

    // Recomputes the local position from the layout, for this rectangle and every one below it.
    void ApplyLayout();
    // Every rectangle alive.
    static const std::vector<RectTransform*>& All();
    // Lays out the rectangles made since the last pass (and what lies below them): setters lay
    // out at once, so only values written straight into new rectangles (by the loader or
    // Instantiate) wait for this pass.
    static void LayoutPending();
    // Lays out every rectangle alive.
    static void LayoutAll();

    void CopyPlacementFrom(const Transform& other) override;

protected:
    void OnPlacementChanged() override;

private:
    vec2 AnchorReference() const;  // in the parent's local space
    void ApplySelf();
    void LayoutSubtreeNow();

    vec2 _anchorMin{0.5f, 0.5f};
    vec2 _anchorMax{0.5f, 0.5f};
    vec2 _pivot{0.5f, 0.5f};
    vec2 _anchoredPosition{0.0f, 0.0f};
    vec2 _sizeDelta{100.0f, 100.0f};

    vec3 _lastLocal{0.0f};  // the local position the layout last produced or saw
    bool _applying = false;
    std::size_t _registryIndex = 0;
    bool _pending = true;
};

}  // namespace engine
