/*
 * Drives the run by sliding the level root under the rider instead of moving the rider. Until a
 * press arrives Update only listens; StartLevel then sets _levelStarted, and later frames go to
 * MoveLevel. StartLevel also raises isLevelStarted on the current Game, which PauseManager reads
 * before it pauses on lost focus.
 */
#include "run/LevelMover.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "run/Game.h"
#include "run/ILevelCast.h"
#include "run/IRunSound.h"

namespace game {

using namespace engine;

void LevelMover::Describe(Schema<LevelMover>& s) {
    s.Field("levelStartDelay", &LevelMover::levelStartDelay);
    s.Field("baseLevelMoveStep", &LevelMover::baseLevelMoveStep);
    s.Field("_levelMoveSpeedIncrement", &LevelMover::_levelMoveSpeedIncrement);
    s.Field("maxLevelMoveSpeed", &LevelMover::maxLevelMoveSpeed);
    s.Field("speedIncreaseDelay", &LevelMover::speedIncreaseDelay);
}
REGISTER_BEHAVIOUR(LevelMover);

void LevelMover::Awake() { Instance = this; }

void LevelMover::Start() { _game = Game::instance; }

void LevelMover::Update() {
    if (_levelStarted) MoveLevel();
    else if (Input::GetMouseButtonDown(0)) StartLevel();
}

void LevelMover::StartLevel() {
    ILevelCast* cast = ILevelCast::current;
    if (_game && cast) cast->HideMainMenu(*_game);
    _levelStarted = true;
    if (Game::instance) Game::instance->isLevelStarted = true;
    if (IRunSound* audio = cast ? cast->Sound() : nullptr) audio->LevelStartup();
}

// With the default values the speed holds at 10 for about 15 seconds, then gains 0.001 a frame. At
// 60 frames a second that is 0.06 per second, so reaching 20 takes roughly 10,000 more frames.
void LevelMover::MoveLevel() {
    if (!Game::isGameOver && !Game::isWin)
        transform()->Translate(vec3(0.0f, 0.0f, -baseLevelMoveStep * Time::deltaTime), true);
    // Less-or-equal: the speed ends one increment above the ceiling.
    if (actualTime < speedIncreaseDelay) actualTime += Time::deltaTime;
    else if (baseLevelMoveStep <= maxLevelMoveSpeed) baseLevelMoveStep += _levelMoveSpeedIncrement;
}

}  // namespace game
