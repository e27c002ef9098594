#pragma once
// The landing trick, played in the landing phase's slow motion: three taps on trick buttons in a
// row, a different button after each tap, each drifting to a random screen point. The third tap
// lands the trick: the banked score is shown for two seconds and the controller's successful
// landing runs. Taps only count; they neither score nor build a combo.
#include "tricks/ButtonMashingTrick.h"

namespace game {

class LandingTrick : public ButtonMashingTrick {
public:
    static void Describe(engine::Schema<LandingTrick>& s);

    int _buttonsPressed = 0;
    int _buttonPressesRequired = 3;
    bool _canButtonsShrink = false;
    engine::Ref<engine::GameObject> _scoreHolder;
    engine::Ref<engine::GameObject> _landingVisuals;

    void ExecuteTrick() override;
    void OnTrickSegmentEnd() override;
    void ShrinkButtons() override;
    void LandSucessfully();
    bool landed() const { return _landed; }

private:
    bool _landed = false;
};

}  // namespace game
