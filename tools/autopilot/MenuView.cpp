/*
 * Picks the button that leads towards a level and gives its centre only once two calls in a row
 * found it in nearly the same place. The memory of the previous call is the only state, and Forget
 * clears it.
 */
#include "autopilot/MenuView.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "run/LoadSceneButton.h"

namespace autopilot {

using namespace engine;

namespace {

// The centre of an active, interactable button lying wholly on the screen.
std::optional<vec2> OnScreen(const Button* button) {
    if (!button || !button->gameObject()->activeInHierarchy() || !button->IsInteractable()) return std::nullopt;
    const auto* rect = dynamic_cast<const RectTransform*>(button->gameObject()->transform());
    if (!rect) return std::nullopt;
    const Rect r = rect->worldRect();
    if (r.x < 0 || r.y < 0 || r.x + r.width > float(Screen::width()) || r.y + r.height > float(Screen::height())) return std::nullopt;
    return vec2(r.x + 0.5f * r.width, r.y + 0.5f * r.height);
}

std::optional<vec2> Choose() {
    for (const auto* level : FindObjectsOfType<game::LoadSceneButton>()) {
        if (level->_isEndlessModeButton || level->_isQuit || level->IsLocked()) continue;
        if (auto at = OnScreen(level->_button.Get())) return at;
    }
    for (const auto* button : FindObjectsOfType<Button>())
        if (button->gameObject()->name == "Play")
            if (auto at = OnScreen(button)) return at;
    return std::nullopt;
}

}  // namespace

std::optional<vec2> MenuView::NextTap() {
    const std::optional<vec2> now = Choose();
    // A shift of 0.4 pixels since the last call still counts as rest, 0.5 does not; a first
    // sighting has nothing to compare with and yields no tap.
    const bool resting = now && _last && math::Distance(*now, *_last) < 0.5f;
    // Stored even when empty, so a button that vanishes for one call has to come to rest anew.
    _last = now;
    return resting ? now : std::nullopt;
}

}  // namespace autopilot
