#pragma once
// What the bot sees of a menu scene (one without the HUD's steering slider): the level buttons and
// the "Play" button, where they lie on the screen and whether they have come to rest there. It
// chooses the next button a player heading for the first level would press: an unlocked level
// button when the level select shows, else "Play".
#include <optional>

#include "engine/core/Math.h"

namespace autopilot {

class MenuView {
public:
    // The screen point (pixels, origin bottom left) to tap next, or empty while nothing fits or the
    // button is still sliding into place.
    std::optional<engine::vec2> NextTap();
    void Forget() { _last.reset(); }

private:
    std::optional<engine::vec2> _last;  // the chosen button's centre one frame ago
};

}  // namespace autopilot
