#pragma once
// Frame and game time. The engine's main loop is the only writer.
namespace engine {

struct Time {
    static inline float deltaTime = 0.0f;          // scaled frame time, capped at maximumDeltaTime
    static inline float unscaledDeltaTime = 0.0f;  // the frame's real seconds
    // Real seconds as the game's own countdowns count them: the unscaled frame time while the time
    // scale is above 0, and 0 while it is 0, so a paused game's countdowns stand still and nothing
    // divides by zero.
    static inline float realDeltaTime = 0.0f;
    static inline double time = 0.0;               // game time since launch (scaled)
    static inline double unscaledTime = 0.0;
    static inline float timeScale = 1.0f;
    // The fixed step: 0.02 s keeps physics results identical whatever the frame rate.
    static inline float fixedDeltaTime = 0.02f;
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    static inline double fixedTime = 0.0;
    static inline long frameCount = 0;
    static inline bool inFixedStep = false;

    static void Reset();
};

}  // namespace engine
