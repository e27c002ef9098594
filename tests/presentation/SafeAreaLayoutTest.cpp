// The HUD's safe-area panel on a real canvas: the panel's corners land on the device's safe area in
// screen pixels, what hangs from its top edge stays below the notch, and both follow a rotation.
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITestSupport.h"
#include "presentation/SafeAreaDetection.h"
#include "presentation/SafeAreaPanel.h"

using namespace engine;

namespace {

class SafeAreaLayout : public uitest::UITest {};

void ExpectCorner(const vec3& got, vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
}

TEST_F(SafeAreaLayout, ThePanelCoversTheSafeAreaAndFollowsItsChanges) {
    Canvas* canvas = UI::CreateCanvas();
    GameObject* panel = UI::CreateElement("SafeArea", canvas->transform());
    // Offsets the panel must ignore: it anchors itself to the safe area.
    UI::Place(panel, vec2(0.2f), vec2(0.8f), vec2(0), vec2(0));
    panel->AddComponent<game::SafeAreaPanel>();
    GameObject* topBar = UI::CreateElement("TopBar", panel->transform());
    UI::Place(topBar, vec2(0, 1), vec2(1, 1), vec2(0), vec2(0, 120), vec2(0.5f, 1));
    GameObject* watcher = GameObject::Create("SafeAreaWatcher");
    watcher->AddComponent<game::SafeAreaDetection>()->_updateDelay = 0.0f;
    Frames(2);
    vec3 k[4];
    UI::Rect(panel)->GetWorldCorners(k);
    ExpectCorner(k[0], vec2(0, 0), "full screen without a notch");
    ExpectCorner(k[2], vec2(1080, 1920), "full screen without a notch");

    Screen::SetSafeArea({0, 60, 1080, 1780});  // a notch of 80 px at the top, 60 px at the bottom
    Frames(2);
    UI::Rect(panel)->GetWorldCorners(k);
    ExpectCorner(k[0], vec2(0, 60), "safe bottom-left");
    ExpectCorner(k[2], vec2(1080, 1840), "safe top-right");
    UI::Rect(topBar)->GetWorldCorners(k);
    ExpectCorner(k[2], vec2(1080, 1840), "the top bar hangs below the notch");
    ExpectCorner(k[0], vec2(0, 1720), "the top bar is 120 units tall");

    Screen::SetSize(540, 960);
    Screen::SetSafeArea({20, 30, 500, 890});
    Frames(2);
    UI::Rect(panel)->GetWorldCorners(k);
    ExpectCorner(k[0], vec2(20, 30), "after rotation: bottom-left");
    ExpectCorner(k[2], vec2(520, 920), "after rotation: top-right");
}

}  // namespace
