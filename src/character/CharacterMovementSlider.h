#pragma once
// The HUD's steering slider. Releasing it zeroes the character's steering and ends the drag, even
// where the slider's value is left standing.
#include "engine/ui/Slider.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class CharacterInput;

class CharacterMovementSlider : public engine::Slider {
public:
    static void Describe(engine::Schema<CharacterMovementSlider>& s);

    engine::Ref<CharacterInput> _input;

    void Start() override;
    void OnPointerUp(const engine::PointerEventData& e) override;
};

}  // namespace game
