#pragma once
// The screen (window) size in pixels and the device's safe area, with a change notification.
#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

class Screen {
public:
    static int width() { return _width; }
    static int height() { return _height; }
    // Full screen unless a device (or --safe-area) says otherwise. Origin bottom-left.
    static Rect safeArea() { return _hasSafeArea ? _safeArea : Rect{0, 0, float(_width), float(_height)}; }
    static void SetSize(int width, int height);
    static void SetSafeArea(Rect area);
    static void ClearSafeArea();
    static Event<> changed;

private:
    static inline int _width = 540;
    static inline int _height = 960;
    static inline Rect _safeArea;
    static inline bool _hasSafeArea = false;
};

}  // namespace engine
