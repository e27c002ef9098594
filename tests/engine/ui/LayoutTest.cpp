// Rectangles on a screen canvas: anchors, pivots and sizes land on the right screen pixels at
// several window sizes and moving an element in pixels sticks. The game's safe-area panel on a
// canvas is tested with the game (tests/presentation/SafeAreaLayoutTest.cpp).
#include <cmath>

#include "UITestSupport.h"

using namespace engine;

namespace {

class LayoutTest : public uitest::UITest {};

void ExpectNear(vec3 got, vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.z, 0.0f, 1e-4f) << what;
}

struct ScreenCase {
    int w, h;
};

}  // namespace

TEST_F(LayoutTest, AnchorsAndPivotsPlaceRectsAtThreeScreenSizes) {
    Canvas* canvas = UI::CreateCanvas();
    Transform* root = canvas->transform();
    GameObject* bottomLeft = UI::CreateElement("BottomLeft", root);
    UI::Place(bottomLeft, vec2(0), vec2(0), vec2(100, 200), vec2(300, 100), vec2(0));
    GameObject* topRight = UI::CreateElement("TopRight", root);
    UI::Place(topRight, vec2(1), vec2(1), vec2(-50, -50), vec2(200, 200), vec2(1));
    GameObject* stretched = UI::CreateElement("Stretched", root);
    UI::Place(stretched, vec2(0), vec2(1), vec2(0), vec2(-100, -100));
    GameObject* child = UI::CreateElement("Child", stretched->transform());
    UI::Place(child, vec2(0.5f, 0), vec2(0.5f, 0), vec2(0, 10), vec2(80, 40), vec2(0.5f, 0));
    GameObject* centre = UI::CreateElement("Centre", root);
    UI::Place(centre, vec2(0.5f), vec2(0.5f), vec2(0), vec2(10, 10));

    // Reference size, a smaller phone, and a landscape window (a different aspect).
    for (ScreenCase sc : {ScreenCase{1080, 1920}, ScreenCase{540, 960}, ScreenCase{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(sc.w) + "x" + std::to_string(sc.h));
        Screen::SetSize(sc.w, sc.h);
        Frames(1);
        const float s = Canvas::ScaleFor(vec2(sc.w, sc.h), vec2(1080, 1920), 0.5f);
        EXPECT_FLOAT_EQ(canvas->scaleFactor(), s);
        const float W = float(sc.w), H = float(sc.h);
        vec3 k[4];
        UI::Rect(bottomLeft)->GetWorldCorners(k);
        ExpectNear(k[0], vec2(100 * s, 200 * s), "bottom-left corner");
        ExpectNear(k[2], vec2(400 * s, 300 * s), "its top-right corner");
        UI::Rect(topRight)->GetWorldCorners(k);
        ExpectNear(k[2], vec2(W - 50 * s, H - 50 * s), "top-right corner");
        UI::Rect(stretched)->GetWorldCorners(k);
        ExpectNear(k[0], vec2(50 * s, 50 * s), "stretched bottom-left");
        ExpectNear(k[2], vec2(W - 50 * s, H - 50 * s), "stretched top-right");
        // World position is the pivot in screen pixels.
        ExpectNear(UI::Rect(child)->position(), vec2(W / 2, 50 * s + 10 * s), "nested child's pivot");
        ExpectNear(UI::Rect(centre)->position(), vec2(W / 2, H / 2), "centre");
        EXPECT_NEAR(UI::Rect(stretched)->size().x, W / s - 100, 0.01f);
    }
    EXPECT_FLOAT_EQ(Canvas::ScaleFor(vec2(1920, 1080), vec2(1080, 1920), 0.5f), 1.0f);
}

TEST_F(LayoutTest, MovingAnElementInScreenPixelsSticksThroughLayoutAndResize) {
    Screen::SetSize(540, 960);
    Canvas* canvas = UI::CreateCanvas();
    GameObject* arrow = UI::CreateElement("Arrow", canvas->transform());
    UI::Place(arrow, vec2(0.5f), vec2(0.5f), vec2(0), vec2(64, 64));
    Frames(1);
    // Game code places elements in pixels through the Transform.
    arrow->transform()->SetPosition(vec3(100, 300 + 175, 0));
    ExpectNear(arrow->transform()->position(), vec2(100, 475), "after SetPosition");
    // In canvas units relative to the centre anchor (scale 0.5 at 540 × 960).
    EXPECT_NEAR(UI::Rect(arrow)->anchoredPosition().x, (100 - 270) / 0.5f, 0.01f);
    EXPECT_NEAR(UI::Rect(arrow)->anchoredPosition().y, (475 - 480) / 0.5f, 0.01f);
    Frames(2);
    ExpectNear(arrow->transform()->position(), vec2(100, 475), "the layout pass keeps it");
    // Shrinking the element (trick buttons) keeps its place.
    arrow->transform()->SetLocalScale(vec3(0.25f));
    Frames(1);
    ExpectNear(arrow->transform()->position(), vec2(100, 475), "scaled");
    Screen::SetSize(1080, 1920);
    Frames(1);
    ExpectNear(arrow->transform()->position(), vec2(200, 950), "same canvas place at twice the size");
}

TEST_F(LayoutTest, InstantiateCopiesRectFieldsAndHitTestingFollowsScale) {
    Canvas* canvas = UI::CreateCanvas();
    GameObject* button = UI::CreateElement("Button", canvas->transform());
    UI::Place(button, vec2(0, 0), vec2(0, 0), vec2(200, 300), vec2(100, 50), vec2(0));
    Frames(1);
    GameObject* copy = Instantiate(button, canvas->transform());
    Frames(1);
    auto* r = UI::Rect(copy);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->anchoredPosition(), vec2(200, 300));
    EXPECT_EQ(r->sizeDelta(), vec2(100, 50));
    EXPECT_EQ(r->pivot(), vec2(0));
    ExpectNear(r->position(), vec2(200, 300), "the copy sits where the original does");

    EXPECT_EQ(r->worldRect(), (Rect{200, 300, 100, 50}));
    EXPECT_TRUE(r->ContainsScreenPoint(vec2(250, 320)));
    EXPECT_FALSE(r->ContainsScreenPoint(vec2(310, 320)));
    r->SetLocalScale(vec3(0.5f));
    EXPECT_FALSE(r->ContainsScreenPoint(vec2(260, 320)));  // the shrunk button is 50 × 25
    r->SetLocalScale(vec3(0.0f));
    EXPECT_FALSE(r->ContainsScreenPoint(vec2(200, 300)));  // a button shrunk to nothing hits nothing
}
