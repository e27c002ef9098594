#pragma once
// Camera shakes. Sits beside the CameraBrain; GenerateImpulse(strength) starts a burst of noise
// whose amplitude is proportional to the strength and decays to exactly zero over `duration`.
// Impulses add up. The noise comes from the source's own seeded generator, so a run shakes the same
// way every time and shaking never disturbs the game's own random draws.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/WithRoom.h"

namespace engine {

template <typename T> struct Schema;

class ImpulseSource : public Behaviour {
public:
    ImpulseSource();
    static void Describe(Schema<ImpulseSource>& s);

    float amplitudeGain = 0.04f;  // world units of sway per unit of strength
    float rotationGain = 0.5f;    // degrees of tilt per unit of strength
    float frequency = 14.0f;      // main shake frequency, Hz
    float duration = 0.5f;        // seconds until an impulse has died out
    int seed = 1;

    void GenerateImpulse(float strength);
    void GenerateImpulse() { GenerateImpulse(1.0f); }

    // Ages every impulse by dt and drops the ones that are over (the brain calls it once a frame).
    void Advance(float deltaTime);
    vec3 positionOffset() const;  // camera-local units
    vec3 rotationOffset() const;  // Euler degrees, camera-local
    bool isShaking() const { return !_impulses.empty(); }
    std::size_t activeImpulses() const { return _impulses.size(); }

private:
    struct Impulse {
        float strength = 0.0f;
        float age = 0.0f;
        float phase[6] = {};
        float rate[6] = {};
    };
    float Envelope(const Impulse& i) const;
    float Noise(const Impulse& i, int axis) const;
    float NextUnit();

    std::vector<Impulse> _impulses = WithRoom<Impulse>(16);  // more shakes than overlap at once in play
    std::uint64_t _rng = 0;
    bool _rngSeeded = false;
};

}  // namespace engine
