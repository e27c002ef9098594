#pragma once
// Watches the device's safe area (notches, rounded corners, rotation) and tells the safe-area
// panels when it changes. It waits _updateDelay seconds after it is created before it compares, so
// the layout settles first; the notification reaches only the subscribers present at that moment.
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/platform/Screen.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class SafeAreaDetection : public engine::Behaviour {
public:
    static void Describe(engine::Schema<SafeAreaDetection>& s);

    static inline engine::Event<engine::Rect> onSafeAreaChanged;

    float _updateDelay = 2.0f;
    engine::Rect _safeArea;

    // Raises the notification with the recorded rectangle.
    void UpdateSafeSpace();

    void Awake() override;
    void Update() override;
};

}  // namespace game
