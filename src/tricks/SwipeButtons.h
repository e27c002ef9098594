#pragma once
// The swipe trick: one arrow (a trick button) stands at a random screen point among decoy arrows
// that drift about; the player swipes in the real arrow's direction (taps do nothing). A correct
// swipe scores and, 0.05 s later, renews the picture; a wrong one is a wrong action and the arrow
// stays. When the first decoy finishes its drift the whole picture is renewed anyway.
//
// Trick button index → swipe direction: 0 left, 1 right, 2 down, 3 up.
#include <memory>
#include <vector>

#include "tricks/TrickSegment.h"

namespace engine {
class Image;
class Sprite;
}

namespace game {

class SafeAreaDetection;

class SwipeButtons : public TrickSegment {
public:
    static void Describe(engine::Schema<SwipeButtons>& s);

    std::vector<std::shared_ptr<engine::Sprite>> _arrowSprites;
    std::vector<engine::Ref<engine::Image>> _fakeArrows;
    engine::Ref<SafeAreaDetection> _safeAreaDetection;
    bool _isCheckingSwipe = false;
    bool _isButtonGenerating = false;

    void OnTrickSegmentStart(CharacterMaster* master) override;
    void GenerateNewButtonPos() override;
    void ExecuteTrick() override;
    void OnTrickButtonClick(engine::Button* clickedButton) override;
    void OnTrickSegmentEnd() override;

    void Update() override;
    void IsSwipeValid(int id);
    engine::Routine CheckIfCorrectSwipe(int id);
    engine::Routine ButtonCreationDelay();
};

}  // namespace game
