#pragma once
// The UI's part of the frame, after every LateUpdate: tweens advance, canvases fit the screen,
// rectangles are laid out, then (when something draws) the overlay draw list is filled with every
// canvas's graphics in draw order.
#include "engine/core/System.h"
#include "engine/render/DrawList2D.h"

namespace engine {

class UISystem : public System {
public:
    static UISystem& Get();

    void AfterUpdate() override;
    // Fills the overlay as the new scene's interface stands at its load, so that its glyphs are
    // rasterised and the renderer (a later system) can make its pictures and states ready then.
    void SceneActivated() override;

    // Fits every root canvas to the screen and lays out every rectangle.
    void Layout();
    // Fills a draw list with the graphics of the enabled canvases (the overlay by default).
    void Draw(DrawList2D& list);

    // Filling the overlay costs time a run without a display does not need.
    bool drawEnabled = true;
};

}  // namespace engine
