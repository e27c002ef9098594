#pragma once
// Spins its object steadily about its own axes, in turns per minute, one physics step at a time.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class ConstantRotate : public engine::Behaviour {
public:
    static void Describe(engine::Schema<ConstantRotate>& s);

    engine::vec3 _rotationsPerMinute{0.0f};
    bool _isInverted = false;
    // Euler degrees turned in the last physics step.
    engine::vec3 constantRotation{0.0f};

    void Start() override;
    void FixedUpdate() override;
};

}  // namespace game
