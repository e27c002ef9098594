#pragma once
// A soft round shadow that stays on the ground under a body that leaves it (the rider in a jump):
// each frame it is put where a downward ray from its parent meets the "Ground" layer, and it shrinks
// and pales with the height, so a jump's height reads at a glance. Things that never leave the
// ground carry a plain shadow child instead and need no ray.
#include "engine/core/Behaviour.h"

namespace engine {
template <typename T> struct Schema;
}

namespace game {

class GroundShadow : public engine::Behaviour {
public:
    static void Describe(engine::Schema<GroundShadow>& s);

    float _maxHeight = 12.0f;  // above this the shadow is gone
    float _lift = 0.02f;       // above the ground, against flicker

    void Start() override;
    void LateUpdate() override;

private:
    float _alpha = 1.0f;  // the material's own
    engine::vec3 _scale{1.0f};
};

}  // namespace game
