#include "run/RunTrace.h"

#include <string>
#include <vector>

#include "character/CharacterInput.h"
#include "character/CharacterMaster.h"
#include "character/CharacterMotor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/TraceFields.h"
#include "presentation/UserInterfaceManager.h"
#include "run/Game.h"
#include "run/LevelMover.h"

namespace game {

using namespace engine;

namespace {

const char* StateName(CharacterState s) {
    switch (s) {
        case CharacterState::Normal: return "Normal";
        case CharacterState::Trick: return "Trick";
        case CharacterState::Busy: return "Busy";
    }
    return "Normal";
}

void Player(TraceFields& line, const CharacterMaster* master) {
    if (!master) {
        line.SetNull("player");
        return;
    }
    TraceFields player = line.Group("player");
    const vec3 p = master->transform()->position();
    const CharacterMotor* motor = master->Motor();
    const CharacterInput* input = master->CharacterInput();
    const auto* powerUp = dynamic_cast<const Component*>(master->CurrentPowerUp());
    player.Set("x", p.x);
    player.Set("y", p.y);
    player.Set("z", p.z);
    player.Set("state", StateName(master->_currentCharacterState));
    player.Set("grounded", motor ? motor->IsGrounded() : false);
    player.Set("horizontal", input ? input->Horizontal : 0.0f);
    if (powerUp && powerUp->typeInfo()) player.Set("powerUp", powerUp->typeInfo()->name);
    else player.SetNull("powerUp");
}

std::vector<std::string> Panels(const UserInterfaceManager* hud) {
    std::vector<std::string> names;
    if (!hud) return names;
    for (const Ref<GameObject>* panel : {&hud->_mainMenu, &hud->_pauseScreen, &hud->_gameOverScreen, &hud->_winScreen})
        if (*panel && (*panel)->activeInHierarchy()) names.push_back((*panel)->name);
    return names;
}

}  // namespace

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
        Player(line, game->_player.Get());
        line.SetTexts("panels", Panels(game->_userInterfaceManager.Get()));
    });
}

}  // namespace game
