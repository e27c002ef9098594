/*
 * Counts down a delay in Update, then compares the screen's safe area with the recorded one each
 * frame and raises the event on a difference.
 */
#include "presentation/SafeAreaDetection.h"

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

namespace game {

using namespace engine;

void SafeAreaDetection::Describe(Schema<SafeAreaDetection>& s) {
    s.Field("_updateDelay", &SafeAreaDetection::_updateDelay);
    s.Method("UpdateSafeSpace", &SafeAreaDetection::UpdateSafeSpace);
}
REGISTER_BEHAVIOUR(SafeAreaDetection);

void SafeAreaDetection::Awake() { _safeArea = Screen::safeArea(); }

void SafeAreaDetection::Update() {
    // Real seconds: a device turned while the game is paused still re-anchors the panels.
    if (_updateDelay > 0.0f) {
        // The rectangle from Awake is kept during the wait, so a change that lasts through it is
        // noticed on the first comparison.
        _updateDelay -= Time::unscaledDeltaTime;
        return;
    }
    const Rect now = Screen::safeArea();
    if (now == _safeArea) return;
    _safeArea = now;
    onSafeAreaChanged.Invoke(_safeArea);
}

void SafeAreaDetection::UpdateSafeSpace() { onSafeAreaChanged.Invoke(_safeArea); }

}  // namespace game
