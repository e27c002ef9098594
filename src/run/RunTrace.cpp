/*
 * Registers one writer with the engine's frame trace, which copies the run's static totals and the
 * current Game's state into the line it is given. The player and panel values come from the
 * current ILevelCast, so this code needs no knowledge of the level's objects.
 */
#include "run/RunTrace.h"

#include "engine/core/TraceFields.h"
#include "run/Game.h"
#include "run/ILevelCast.h"
#include "run/LevelMover.h"

namespace game {

using namespace engine;

void RunTrace::Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    TraceFields::AddWriter("run", [](TraceFields& line) {
        const Game* game = Game::instance.Get();
        if (!game) return;
        line.Set("score", Game::Score);
        line.Set("distance", Game::DistanceTravelled);
        line.Set("coins", Game::CoinsCollected);
        line.Set("levelSpeed", game->levelMover ? game->levelMover->baseLevelMoveStep : 0.0f);
        line.Set("levelStarted", game->isLevelStarted);
        line.Set("isGameOver", Game::isGameOver);
        line.Set("isWin", Game::isWin);
        line.Set("isPaused", game->isPaused());
        if (const ILevelCast* cast = ILevelCast::current) {
            cast->WriteTrace(line, *game);
        } else {
            // Without a cast both keys are still set, as null and an empty list.
            line.SetNull("player");
            line.SetTexts("panels", {});
        }
    });
}

}  // namespace game
