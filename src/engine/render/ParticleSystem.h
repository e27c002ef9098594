#pragma once
// Particle effects (snow spray, fire, coin and broken-hazard bursts), simulated on the CPU in world
// space each frame, drawn as soft camera-facing discs. Headless runs simulate too, so durations,
// isPlaying and bursts behave the same everywhere.
//
// Activation: with main.playOnAwake the system plays each time its object becomes active, and an
// object that goes inactive drops its particles. Stop() stops emitting and lets the particles die.
// Randomness is the system's own (seeded per system), so effects never shift the game's draws.
#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

template <typename T> struct Schema;

enum class ParticleShape { Cone = 0, Sphere = 1 };

struct ParticleBurst {
    float time = 0.0f;
    int count = 10;
    static void Describe(Schema<ParticleBurst>& s);
};

struct ParticleMainModule {
    float duration = 5.0f;  // seconds of game time per cycle
    bool loop = true;
    float startLifetime = 1.0f;
    float startSpeed = 5.0f;
    float startSize = 0.3f;
    Color startColor = Color::White();
    float startLifetimeRandomness = 0.0f;  // 0 … 1, share of the value varied each way
    float startSpeedRandomness = 0.0f;
    float startSizeRandomness = 0.0f;
    float gravityModifier = 0.0f;          // × 9.81 units/s² downwards
    float drag = 0.0f;                     // share of the speed lost per second
    int maxParticles = 200;
    bool playOnAwake = true;
    static void Describe(Schema<ParticleMainModule>& s);
};

struct ParticleEmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;  // particles per second
    RecycledVector<ParticleBurst> bursts;
    static void Describe(Schema<ParticleEmissionModule>& s);
};

struct ParticleShapeModule {
    ParticleShape shapeType = ParticleShape::Cone;
    float angle = 25.0f;  // cone half-angle about the object's forward (+z), degrees
    float radius = 0.1f;  // spawn offset around the emitter
    static void Describe(Schema<ParticleShapeModule>& s);
};

struct ParticleSizeOverLifetime {
    bool enabled = false;
    float startMultiplier = 1.0f;
    float endMultiplier = 0.0f;
    static void Describe(Schema<ParticleSizeOverLifetime>& s);
};

struct ParticleColorOverLifetime {
    bool enabled = false;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    static void Describe(Schema<ParticleColorOverLifetime>& s);
};

struct Particle {
    vec3 position;
    vec3 velocity;
    float age;
    float lifetime;
    float size;
};

class ParticleSystem : public Renderer {
public:
    ParticleSystem();
    ~ParticleSystem() override;
    static void Describe(Schema<ParticleSystem>& s);

    ParticleMainModule main;
    ParticleEmissionModule emission;
    ParticleShapeModule shape;
    ParticleSizeOverLifetime sizeOverLifetime;
    ParticleColorOverLifetime colorOverLifetime;

    void Play();
    void Stop();   // stops emitting; living particles finish their lives
    void Clear();  // removes every particle
    void Emit(int count);
    bool isPlaying() const { return _playing; }
    bool isEmitting() const { return _playing && _emitting; }
    float time() const { return _time; }
    // Spare particle buffers for the copies that templates' effects will have (a pickup's burst):
    // eight of each, kept with the recycled blocks when a level begins.
    static void KeepRoom();
    int particleCount() const { return static_cast<int>(_particles.size()); }
    const RecycledVector<Particle>& particles() const { return _particles; }
    // Size and colour of a particle now, after the over-lifetime modules.
    float SizeOf(const Particle& p) const;
    vec4 ColorOf(const Particle& p) const;

    // Advances by dt seconds; the render system calls it once per frame.
    void Tick(float dt);
    static const std::vector<ParticleSystem*>& all();

    Bounds localBounds() const override { return _bounds; }
    bool worldSpaceBounds() const override { return true; }

private:
    float Random01();
    RecycledVector<Particle> _particles;  // effects come and go: their buffers are recycled
    Bounds _bounds;
    float _time = 0.0f;
    float _emitDebt = 0.0f;
    bool _playing = false;
    bool _emitting = false;
    bool _wasActive = false;
    std::uint32_t _rng;
};

}  // namespace engine
