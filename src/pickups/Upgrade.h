#pragma once
// A shop row that counts upgrade purchases of one power-up (0 … 4) and shows "MAX" at the top.
// The count is kept in the settings store per power-up, so purchases last between sessions.
#include "engine/core/Behaviour.h"

namespace engine {
template <typename T> struct Schema;
class Slider;
class Text;
}

namespace game {

class Upgrade : public engine::Behaviour {
public:
    static void Describe(engine::Schema<Upgrade>& s);

    int powerUpID = 1;
    engine::Ref<engine::Slider> _upgradeSlider;
    int _currentLevel = 0;
    engine::Ref<engine::Text> _purchaseText;

    void PurchaseUpgrade();
    void UpdateSlider();

    void Start() override;

private:
    void ShowMax();
};

}  // namespace game
