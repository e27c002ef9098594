/*
 * Holds the shared screen size and optional safe area, and fires changed after storing new values,
 * only when the stored state differs.
 */
#include "engine/platform/Screen.h"

namespace engine {

Event<> Screen::changed;

void Screen::SetSize(int width, int height) {
    if (width == _width && height == _height) return;
    _width = width;
    _height = height;
    changed.Invoke();
}

void Screen::SetSafeArea(Rect area) {
    if (_hasSafeArea && area == _safeArea) return;
    _safeArea = area;
    _hasSafeArea = true;
    changed.Invoke();
}

void Screen::ClearSafeArea() {
    if (!_hasSafeArea) return;
    _hasSafeArea = false;
    changed.Invoke();
}

}  // namespace engine
