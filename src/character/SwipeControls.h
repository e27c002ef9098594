#pragma once
// Turns the primary pointer's motion into gesture flags: four swipe directions and a dragging flag.
// The flags are static, so anything can read them, and they survive scene changes. The direction
// flags are cleared on a fixed beat (first after 0.05 s, then every 0.2 s), not a fixed time after
// they were raised, so a reader that runs before or after the detector in a frame still sees them.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class SwipeControls : public engine::Behaviour {
public:
    static void Describe(engine::Schema<SwipeControls>& s);

    // The last detector created.
    static SwipeControls* Instance() { return _instance.Get(); }

    static inline bool swipeLeft = false;
    static inline bool swipeRight = false;
    static inline bool swipeUp = false;
    static inline bool swipeDown = false;
    // Only the movement slider's release clears it.
    static inline bool isDragging = false;

    // (0, 0): no gesture in progress.
    engine::vec2 startTouch{0.0f};
    engine::vec2 swipeDelta{0.0f};
    float _deadZone = 0.0f;
    float _maxSwipeTime = 0.0f;
    float _startTime = 0.0f;
    float resetDelay = 0.05f;

    bool SwipeLeft() const { return swipeLeft; }
    bool SwipeRight() const { return swipeRight; }
    bool SwipeUp() const { return swipeUp; }
    bool SwipeDown() const { return swipeDown; }

    // Clears every flag; app::ResetRunState calls it at every engine start.
    static void ResetFlags();

    void Awake() override;
    void Update() override;

private:
    static inline engine::Ref<SwipeControls> _instance;
    void Classify();
};

}  // namespace game
