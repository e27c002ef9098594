#pragma once
// Keeps a screen panel exactly over the device's safe area by anchoring it to it, whatever its
// offsets.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/platform/Screen.h"

namespace engine {
template <typename T> struct Schema;
class RectTransform;
}

namespace game {

class SafeAreaPanel : public engine::Behaviour {
public:
    ~SafeAreaPanel() override;
    static void Describe(engine::Schema<SafeAreaPanel>& s);

    engine::Ref<engine::RectTransform> _panelRect;
    engine::vec2 _anchorMin{0.0f};
    engine::vec2 _anchorMax{1.0f};

    void RefreshPanel(engine::Rect safeArea);

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    std::uint64_t _token = 0;
    bool _subscribed = false;
};

}  // namespace game
