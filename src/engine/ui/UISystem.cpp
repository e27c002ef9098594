#include "engine/ui/UISystem.h"

#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Tween.h"

namespace engine {

UISystem& UISystem::Get() {
    static UISystem system;
    return system;
}

void UISystem::Layout() {
    // Runs every frame, also headless: no allocation, and only new rectangles are laid out.
    for (Canvas* c : Canvas::AllEnabled()) c->FitToScreen();
    RectTransform::LayoutPending();
}

void UISystem::Draw(DrawList2D& list) {
    list.Clear();
    for (Selectable* s : Selectable::AllEnabled()) s->UpdateTint();
    static std::vector<Graphic*> graphics;  // kept between frames: no allocation once grown
    EventSystem::GraphicsInDrawOrder(graphics);
    for (Graphic* g : graphics) g->Populate(list);
}

void UISystem::AfterUpdate() {
    Tweens::Update();
    Layout();
    if (drawEnabled) Draw(DrawList2D::Overlay());
}

void UISystem::SceneActivated() {
    if (!drawEnabled) return;
    // The glyphs of the scene before are not shown again: the fill below places this scene's own,
    // so the atlas holds what one scene needs instead of growing over a session's menus and levels.
    Font::StartAllAtlasesOver();
    Layout();
    Draw(DrawList2D::Overlay());
}

namespace {
const bool installed = RegisterService({"ui", 60,
    [](const ServiceContext& context) {
        UISystem::Get().drawEnabled = context.hasGraphics;
        EventSystem::Get().Reset();
        World::Get().AddSystem(&EventSystem::Get());
        World::Get().AddSystem(&UISystem::Get());
    },
    [] {
        Tweens::KillAll();
        World::Get().RemoveSystem(&EventSystem::Get());
        World::Get().RemoveSystem(&UISystem::Get());
        EventSystem::Get().Reset();
        DrawList2D::Overlay().Clear();
    }});
}  // namespace

}  // namespace engine
