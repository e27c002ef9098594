/*
 * Start looks up the particle system and books the removal by method name, and DestroyParticles
 * carries it out after the system's main duration.
 */
#include "level/DestroyParticlesWhenFinished.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/render/ParticleSystem.h"

namespace game {

using namespace engine;

void DestroyParticlesWhenFinished::Describe(Schema<DestroyParticlesWhenFinished>& s) {
    // Start passes this same string to Invoke, so change both together.
    s.Method("DestroyParticles", &DestroyParticlesWhenFinished::DestroyParticles);
}
REGISTER_BEHAVIOUR(DestroyParticlesWhenFinished);

void DestroyParticlesWhenFinished::Start() {
    _particleSystem = GetComponentInChildren<ParticleSystem>(true);
    if (!_particleSystem) {
        Log::Error("DestroyParticlesWhenFinished on \"" + gameObject()->name + "\": no ParticleSystem on the object or below it.");
        // Without a system there is no duration to wait for, so nothing is booked and the object
        // stays.
        return;
    }
    Invoke("DestroyParticles", _particleSystem->main.duration);
}

void DestroyParticlesWhenFinished::DestroyParticles() {
    if (!_particleSystem) return;
    // A particle system on a scene root has no parent: the system's own object goes instead.
    Transform* parent = _particleSystem->transform()->parent();
    Destroy(parent ? parent->gameObject() : _particleSystem->gameObject());
}

}  // namespace game
