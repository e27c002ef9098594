/*
 * Simulates particle effects on the CPU, one Tick per system and frame, and keeps a process-wide
 * list of living systems. Tick first follows the object's activation, then runs the emission
 * clock, then ages and moves the particles and rebuilds their bounds. Timed bursts, the steady
 * rate and direct calls all end in Emit, which appends particles in world space up to the
 * configured maximum. Stopping ends emission only, and a system counts as playing until a Tick
 * finds no particle left.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

DESCRIBE_ENUM(engine::ParticleShape, {"Cone", 0}, {"Sphere", 1});

namespace engine {

namespace {
// Never destroyed: objects still alive when the process exits unregister after static destructors ran.
std::vector<ParticleSystem*>& ParticleRegistry() {
    static auto* all = new std::vector<ParticleSystem*>();
    return *all;
}
// Steps a shared generator, so systems built one after another get different seeds. The last bit
// is forced on because the xorshift in Random01 would stay at zero for ever from a zero state.
std::uint32_t NextSeed() {
    static std::uint32_t seed = 0x9E3779B9u;
    seed = seed * 1664525u + 1013904223u;
    return seed | 1u;
}
}  // namespace

void ParticleBurst::Describe(Schema<ParticleBurst>& s) {
    s.Field("time", &ParticleBurst::time);
    s.Field("count", &ParticleBurst::count);
}
void ParticleMainModule::Describe(Schema<ParticleMainModule>& s) {
    s.Field("duration", &ParticleMainModule::duration);
    s.Field("loop", &ParticleMainModule::loop);
    s.Field("startLifetime", &ParticleMainModule::startLifetime);
    s.Field("startSpeed", &ParticleMainModule::startSpeed);
    s.Field("startSize", &ParticleMainModule::startSize);
    s.Field("startColor", &ParticleMainModule::startColor);
    s.Field("startLifetimeRandomness", &ParticleMainModule::startLifetimeRandomness);
    s.Field("startSpeedRandomness", &ParticleMainModule::startSpeedRandomness);
    s.Field("startSizeRandomness", &ParticleMainModule::startSizeRandomness);
    s.Field("gravityModifier", &ParticleMainModule::gravityModifier);
    s.Field("drag", &ParticleMainModule::drag);
    s.Field("maxParticles", &ParticleMainModule::maxParticles);
    s.Field("playOnAwake", &ParticleMainModule::playOnAwake);
}
void ParticleEmissionModule::Describe(Schema<ParticleEmissionModule>& s) {
    s.Field("enabled", &ParticleEmissionModule::enabled);
    s.Field("rateOverTime", &ParticleEmissionModule::rateOverTime);
    s.Field("bursts", &ParticleEmissionModule::bursts);
}
void ParticleShapeModule::Describe(Schema<ParticleShapeModule>& s) {
    s.Field("shapeType", &ParticleShapeModule::shapeType);
    s.Field("angle", &ParticleShapeModule::angle);
    s.Field("radius", &ParticleShapeModule::radius);
}
void ParticleSizeOverLifetime::Describe(Schema<ParticleSizeOverLifetime>& s) {
    s.Field("enabled", &ParticleSizeOverLifetime::enabled);
    s.Field("startMultiplier", &ParticleSizeOverLifetime::startMultiplier);
    s.Field("endMultiplier", &ParticleSizeOverLifetime::endMultiplier);
}
void ParticleColorOverLifetime::Describe(Schema<ParticleColorOverLifetime>& s) {
    s.Field("enabled", &ParticleColorOverLifetime::enabled);
    s.Field("startColor", &ParticleColorOverLifetime::startColor);
    s.Field("endColor", &ParticleColorOverLifetime::endColor);
}

ParticleSystem::ParticleSystem() : _rng(NextSeed()) { ParticleRegistry().push_back(this); }

// Only prototypes are counted, as their maxParticles tells how large a buffer each copy will
// reserve in Play. The block size here must stay the same as that reservation for a spare to fit.
void ParticleSystem::KeepRoom() {
    // Copies of one effect alive at once: a magnet pulling in a row of coins plays a burst for
    // each, and they overlap for the burst's life (ten seen in a run; a few kilobytes each).
    constexpr std::size_t kCopies = 16;
    for (const ParticleSystem* p : ParticleRegistry())
        if (const GameObject* go = p->gameObject(); go && go->isPrototype() && p->main.maxParticles > 0)
            RecycledBlocks::KeepSpare(static_cast<std::size_t>(p->main.maxParticles) * sizeof(Particle), kCopies);
    // Leaves space for systems created later to join the list without it reallocating: with 10
    // registered, room for 36.
    ParticleRegistry().reserve(ParticleRegistry().size() * 2 + 16);
}

ParticleSystem::~ParticleSystem() {
    auto& r = ParticleRegistry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<ParticleSystem*>& ParticleSystem::all() { return ParticleRegistry(); }

// Lists settings only; the clock, emission debt and living particles are run-time state and stay
// out of the schema.
void ParticleSystem::Describe(Schema<ParticleSystem>& s) {
    s.Base<Renderer>();
    s.Field("main", &ParticleSystem::main);
    s.Field("emission", &ParticleSystem::emission);
    s.Field("shape", &ParticleSystem::shape);
    s.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
    s.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    s.Method("Play", &ParticleSystem::Play);
    s.Method("Stop", &ParticleSystem::Stop);
    s.Method("Clear", &ParticleSystem::Clear);
    s.Method("Emit", &ParticleSystem::Emit);
}
REGISTER_COMPONENT(ParticleSystem);

// A xorshift step on the system's own state. The low 24 bits fit a float exactly, so the result
// can be 0 but never reaches 1.
float ParticleSystem::Random01() {
    _rng ^= _rng << 13;
    _rng ^= _rng >> 17;
    _rng ^= _rng << 5;
    return float(_rng & 0xffffff) / float(0x1000000);
}

// Does nothing while already emitting. After a Stop it restarts the clock at zero and keeps the
// particles still alive. Bursts at time zero are fired here because Tick only fires those later
// than the clock's previous value.
void ParticleSystem::Play() {
    if (_playing && _emitting) return;
    _playing = true;
    _emitting = true;
    _time = 0.0f;
    _emitDebt = 0.0f;
    _particles.reserve(static_cast<std::size_t>(std::max(0, main.maxParticles)));
    for (const auto& b : emission.bursts)
        if (b.time <= 0.0f) Emit(b.count);
}

void ParticleSystem::Stop() { _emitting = false; }

void ParticleSystem::Clear() { _particles.clear(); }

// Stops early once maxParticles are alive, dropping the rest of the request; a count of zero or
// less adds nothing. The emitter's placement is read once per call, and particles don't follow it
// afterwards.
void ParticleSystem::Emit(int count) {
    const Transform* t = transform();
    if (!t) return;
    const vec3 origin = t->position();
    const quat rot = t->rotation();
    // Varies a value evenly both ways by the share r: speed 5 with randomness 0.2 gives 4 up to
    // just under 6.
    auto vary = [this](float v, float r) { return v * (1.0f + (Random01() * 2.0f - 1.0f) * std::clamp(r, 0.0f, 1.0f)); };
    for (int i = 0; i < count && static_cast<int>(_particles.size()) < main.maxParticles; ++i) {
        vec3 dir;
        if (shape.shapeType == ParticleShape::Sphere) {
            // Equal steps in z cut equal areas from a sphere, so an even z and an even angle
            // spread directions evenly, without crowding at the poles.
            const float z = Random01() * 2.0f - 1.0f, a = Random01() * 6.2831853f, r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            dir = vec3(r * std::cos(a), r * std::sin(a), z);
        } else {
            // Uniform over the cone's cap about local +z.
            const float cosMax = std::cos(math::Radians(std::clamp(shape.angle, 0.0f, 180.0f)));
            // With a 25 degree half-angle cosMax is about 0.906, so z runs from 1 down to about
            // 0.906; at 180 degrees the cap is the full sphere.
            const float z = 1.0f - Random01() * (1.0f - cosMax), a = Random01() * 6.2831853f;
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            dir = rot * vec3(r * std::cos(a), r * std::sin(a), z);
        }
        // A sphere's particle starts along its own direction, so it flies straight out from the
        // centre. A cone's starts on a flat square across the object's forward axis, reaching
        // radius each way.
        const vec3 offset = shape.shapeType == ParticleShape::Sphere ? dir * shape.radius * Random01()
                                                                      : rot * vec3((Random01() * 2 - 1) * shape.radius, (Random01() * 2 - 1) * shape.radius, 0.0f);
        Particle p;
        p.position = origin + offset;
        p.velocity = dir * vary(main.startSpeed, main.startSpeedRandomness);
        p.age = 0.0f;
        // The floor keeps lifetime above zero, since SizeOf and ColorOf divide by it.
        p.lifetime = std::max(0.01f, vary(main.startLifetime, main.startLifetimeRandomness));
        p.size = std::max(0.0f, vary(main.startSize, main.startSizeRandomness));
        _particles.push_back(p);
    }
}

// Blends the multiplier linearly over the particle's life: size 0.3 going from 1 to 0 is 0.15 at
// half its lifetime.
float ParticleSystem::SizeOf(const Particle& p) const {
    if (!sizeOverLifetime.enabled) return p.size;
    const float f = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return p.size * (sizeOverLifetime.startMultiplier + (sizeOverLifetime.endMultiplier - sizeOverLifetime.startMultiplier) * f);
}

// The blended colour multiplies the start colour channel by channel, alpha included, so a white
// blend leaves it unchanged.
vec4 ParticleSystem::ColorOf(const Particle& p) const {
    vec4 c = main.startColor.ToVec4();
    if (colorOverLifetime.enabled) {
        const float f = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        c *= math::Mix(colorOverLifetime.startColor.ToVec4(), colorOverLifetime.endColor.ToVec4(), f);
    }
    return c;
}

void ParticleSystem::Tick(float dt) {
    const GameObject* go = gameObject();
    // Prototypes count as inactive, so templates never emit or hold simulated particles.
    const bool active = go && go->activeInHierarchy() && !go->isPrototype();
    if (active && !_wasActive && main.playOnAwake) {
        // Cleared first so that Play's early return can't skip the restart.
        _playing = false;
        Play();
    }
    if (!active && _wasActive) {
        _playing = _emitting = false;
        Clear();
    }
    _wasActive = active;
    if (!active) return;

    if (_playing && _emitting && dt > 0.0f) {
        const float before = _time;
        _time += dt;
        const float duration = std::max(0.001f, main.duration);
        // The window is open at the old time and closed at the new one, so a burst falling exactly
        // on a tick's end fires once.
        for (const auto& b : emission.bursts)
            if (b.time > before && b.time <= _time && b.time <= duration) Emit(b.count);
        if (emission.enabled && emission.rateOverTime > 0.0f) {
            const float emitUntil = std::min(_time, duration);
            // Whole particles are emitted and the fraction is carried over: at 10 per second and
            // 0.25 s ticks the debt is 2.5, giving 2, then 3. Time past the cycle's end is not
            // counted.
            _emitDebt += std::max(0.0f, emitUntil - std::min(before, duration)) * emission.rateOverTime;
            const int n = static_cast<int>(_emitDebt);
            _emitDebt -= float(n);
            Emit(n);
        }
        if (_time >= duration) {
            if (main.loop) {
                // The overshoot carries into the next cycle: 5.1 s of a 5 s cycle becomes 0.1 s.
                // Bursts up to that point fire now, because the next tick looks only beyond it.
                _time = std::fmod(_time, duration);
                for (const auto& b : emission.bursts)
                    if (b.time <= _time) Emit(b.count);
            } else {
                _emitting = false;
            }
        }
    }

    const vec3 gravity(0.0f, -9.81f * main.gravityModifier, 0.0f);
    // Clamped so that strong drag or a long step halts a particle instead of reversing it; drag 2
    // over 0.1 s keeps 0.8 of the speed.
    const float keep = std::max(0.0f, 1.0f - main.drag * dt);
    _bounds = {};
    for (std::size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, making removal cheap but not keeping order. The
            // index stays put so that the moved particle is also updated this tick.
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        // Velocity changes before position, so the new speed already applies to this step.
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        const float s = SizeOf(p) * 0.5f;
        _bounds.Encapsulate(p.position - vec3(s));
        _bounds.Encapsulate(p.position + vec3(s));
        ++i;
    }
    // Playing ends only when emission is over and the last particle has died, so isPlaying covers
    // the visible tail of an effect.
    if (_playing && !_emitting && _particles.empty()) _playing = false;
}

}  // namespace engine
