#include "run/RunTrace.h"

#include "character/CharacterInput.h"
#include "character/CharacterMaster.h"
#include "character/CharacterMotor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Trace.h"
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

json Player(const CharacterMaster* master) {
    if (!master) return nullptr;
    const vec3 p = master->transform()->position();
    const CharacterMotor* motor = master->Motor();
    const CharacterInput* input = master->CharacterInput();
    const auto* powerUp = dynamic_cast<const Component*>(master->CurrentPowerUp());
    json player = {{"x", p.x}, {"y", p.y}, {"z", p.z}, {"state", StateName(master->_currentCharacterState)},
                   {"grounded", motor ? motor->IsGrounded() : false},
                   {"horizontal", input ? input->Horizontal : 0.0f}};
    player["powerUp"] = powerUp && powerUp->typeInfo() ? json(powerUp->typeInfo()->name) : json(nullptr);
    return player;
}

json Panels(const UserInterfaceManager* hud) {
    json names = json::array();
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
    Trace::AddWriter("run", [](json& line) {
        const Game* game = Game::instance.Get();
        if (!game) return;
        line["score"] = Game::Score;
        line["distance"] = Game::DistanceTravelled;
        line["coins"] = Game::CoinsCollected;
        line["levelSpeed"] = game->levelMover ? game->levelMover->baseLevelMoveStep : 0.0f;
        line["levelStarted"] = game->isLevelStarted;
        line["isGameOver"] = Game::isGameOver;
        line["isWin"] = Game::isWin;
        line["isPaused"] = game->isPaused();
        line["player"] = Player(game->_player.Get());
        line["panels"] = Panels(game->_userInterfaceManager.Get());
    });
}

}  // namespace game
