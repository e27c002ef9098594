#pragma once
// The run's keys of the frame trace: score, distance, coins, levelSpeed, levelStarted, isGameOver,
// isWin, isPaused, player {x, y, z, state, grounded, horizontal, powerUp} and panels (the names of
// the HUD panels shown). Written only while a level's Game is alive.
namespace game {

class RunTrace {
public:
    // Adds the writer to the engine's trace once per process; later calls do nothing.
    static void Install();
};

}  // namespace game
