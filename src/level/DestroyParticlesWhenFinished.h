#pragma once
// Removes a one-shot effect once its particle system has played: the parent of the particle system's
// object goes, so with the system on a direct child of the effect's root the whole effect goes.
#include "engine/core/Behaviour.h"

namespace engine {
template <typename T> struct Schema;
class ParticleSystem;
}

namespace game {

class DestroyParticlesWhenFinished : public engine::Behaviour {
public:
    static void Describe(engine::Schema<DestroyParticlesWhenFinished>& s);

    engine::Ref<engine::ParticleSystem> _particleSystem;

    void DestroyParticles();

    void Start() override;
};

}  // namespace game
