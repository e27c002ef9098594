/*
 * Measures how far the pointer has moved since it was pressed and, once that passes the dead zone,
 * raises a drag flag and at most one direction per press. startTouch carries the press from frame
 * to frame; putting it back to (0, 0) is what ends a gesture.
 */
#include "character/SwipeControls.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"

namespace game {

using namespace engine;

void SwipeControls::Describe(Schema<SwipeControls>& s) {
    s.Field("_deadZone", &SwipeControls::_deadZone);
    s.Field("_maxSwipeTime", &SwipeControls::_maxSwipeTime);
    s.Field("resetDelay", &SwipeControls::resetDelay);
}
REGISTER_BEHAVIOUR(SwipeControls);

void SwipeControls::ResetFlags() { swipeLeft = swipeRight = swipeUp = swipeDown = isDragging = false; }

void SwipeControls::Awake() { _instance = this; }

void SwipeControls::Update() {
    // Clearing comes before detection, so a direction found in this frame is still set when Update
    // returns.
    if (resetDelay > 0.0f) {
        resetDelay -= Time::deltaTime;
    } else {
        swipeRight = swipeLeft = swipeDown = swipeUp = false;
        resetDelay = 0.2f;
    }

    if (Input::GetMouseButtonDown(0)) {
        startTouch = vec2(Input::mousePosition());
        _startTime = static_cast<float>(Time::time);
    } else if (Input::GetMouseButtonUp(0)) {
        swipeDelta = startTouch = vec2(0.0f);
    }

    swipeDelta = vec2(0.0f);
    const float armed = startTouch.x * startTouch.x + startTouch.y * startTouch.y;
    // A start at the origin means no press, so the distance is not measured then.
    if (armed >= 9.99999944e-11f && Input::GetMouseButton(0)) swipeDelta = vec2(Input::mousePosition()) - startTouch;

    if (math::Length(swipeDelta) > _deadZone) {
        isDragging = true;
        // Past the swipe time the movement is a drag; the touch stays armed and is seen again.
        if (static_cast<float>(Time::time) - _startTime > _maxSwipeTime) return;
        Classify();
    }
}

void SwipeControls::Classify() {
    // The longer axis wins: (-30, 12) is a left swipe. A tie such as (20, 20) sets no direction
    // yet uses the touch up.
    const float ax = std::fabs(swipeDelta.x), ay = std::fabs(swipeDelta.y);
    if (ax > ay) {
        if (swipeDelta.x < 0.0f) swipeLeft = true;
        else swipeRight = true;
    } else if (ay > ax) {
        if (swipeDelta.y < 0.0f) swipeDown = true;
        else swipeUp = true;
    }
    // The touch is used up: nothing more until the pointer is pressed again.
    swipeDelta = startTouch = vec2(0.0f);
}

}  // namespace game
