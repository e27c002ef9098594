#pragma once
// The character's steering value, fed by the HUD's movement slider. A change counts only while
// the pointer drags (past the swipe detector's dead zone); negative steers towards −x.
#include "engine/core/Behaviour.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class CharacterInput : public engine::Behaviour {
public:
    static void Describe(engine::Schema<CharacterInput>& s);

    float Horizontal = 0.0f;

    void UpdateHorizontal(float value);
};

}  // namespace game
