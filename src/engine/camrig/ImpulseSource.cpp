/*
 * Turns each impulse into fading noise on six axes, three for position and three for rotation.
 * GenerateImpulse draws the random phases and rates once and stores them, so the offsets depend
 * only on age and the current settings and can be read repeatedly without changing the shake.
 * Advance ages and removes impulses, and runs before the offsets are read for a frame.
 */
#include "engine/camrig/ImpulseSource.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace engine {

namespace {
constexpr float kTwoPi = 6.28318530718f;
// Many rapid inputs (button mashing) would otherwise pile up without bound.
constexpr std::size_t kMaxImpulses = 64;
}  // namespace

ImpulseSource::ImpulseSource() { ReceiveFrameCalls(false, false, false); }

void ImpulseSource::Describe(Schema<ImpulseSource>& s) {
    s.Field("amplitudeGain", &ImpulseSource::amplitudeGain);
    s.Field("rotationGain", &ImpulseSource::rotationGain);
    s.Field("frequency", &ImpulseSource::frequency);
    s.Field("duration", &ImpulseSource::duration);
    s.Field("seed", &ImpulseSource::seed);
    s.Method("GenerateImpulse", static_cast<void (ImpulseSource::*)(float)>(&ImpulseSource::GenerateImpulse));
}
REGISTER_COMPONENT(ImpulseSource);

float ImpulseSource::NextUnit() {
    // Seeding waits for the first draw, so a seed set after construction still counts; changing it
    // later has no effect.
    if (!_rngSeeded) {
        _rng = static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) * 0x9E3779B97F4A7C15ull + 0x1234567ull;
        _rngSeeded = true;
    }
    // splitmix64
    std::uint64_t z = (_rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    return static_cast<float>(z >> 40) / 16777216.0f;
}

void ImpulseSource::GenerateImpulse(float strength) {
    if (!std::isfinite(strength)) {
        Log::Warning("ImpulseSource: ignored an impulse of strength " + std::to_string(strength) + ".");
        return;
    }
    if (strength == 0.0f) return;
    Impulse i;
    i.strength = std::fabs(strength);
    for (int a = 0; a < 6; ++a) {
        i.phase[a] = NextUnit() * kTwoPi;
        i.rate[a] = 0.7f + 0.6f * NextUnit();
    }
    // Impulses are stored in order of age, so the first is the oldest and makes room for the new
    // one.
    if (_impulses.size() >= kMaxImpulses) _impulses.erase(_impulses.begin());
    _impulses.push_back(i);
}

void ImpulseSource::Advance(float deltaTime) {
    if (!(deltaTime > 0.0f)) return;
    for (auto& i : _impulses) i.age += deltaTime;
    // Negated so that a NaN duration ends the impulse instead of keeping it forever.
    std::erase_if(_impulses, [this](const Impulse& i) { return !(i.age < duration); });
}

float ImpulseSource::Envelope(const Impulse& i) const {
    if (!(duration > 0.0f) || i.age >= duration) return 0.0f;
    // Halfway through a 0.5 second duration, at age 0.25, left is 0.5 and the envelope 0.25.
    const float left = 1.0f - i.age / duration;
    return left * left;
}

float ImpulseSource::Noise(const Impulse& i, int axis) const {
    const float w = kTwoPi * frequency * i.rate[axis] * i.age;
    // The two weights add up to 1, which keeps the noise within −1 … 1.
    return 0.65f * std::sin(w + i.phase[axis]) + 0.35f * std::sin(1.93f * w + 2.0f * i.phase[axis]);
}

vec3 ImpulseSource::positionOffset() const {
    vec3 sum(0.0f);
    for (const auto& i : _impulses) {
        const float a = i.strength * amplitudeGain * Envelope(i);
        sum += a * vec3(Noise(i, 0), Noise(i, 1), 0.3f * Noise(i, 2));
    }
    return sum;
}

vec3 ImpulseSource::rotationOffset() const {
    vec3 sum(0.0f);
    for (const auto& i : _impulses) {
        const float a = i.strength * rotationGain * Envelope(i);
        sum += a * vec3(Noise(i, 3), Noise(i, 4), 0.5f * Noise(i, 5));
    }
    return sum;
}

}  // namespace engine
