/*
 * Builds a level's cast on a Game and carries out later requests about it. Assemble comes first:
 * it stores the character, camera rig, HUD and audio manager on the Game, taking the character and
 * HUD from the scene where they exist and from templates otherwise. The class keeps no state of
 * its own; methods that are given a Game read those references back from it, and a missing one
 * leads to no action or a null. WriteTrace turns the character and HUD references into trace
 * fields.
 */
#include "presentation/LevelCast.h"

#include <string>
#include <vector>

#include "character/CharacterCustomisation.h"
#include "character/CharacterInput.h"
#include "character/CharacterMaster.h"
#include "character/CharacterMotor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/TraceFields.h"
#include "presentation/AudioManager.h"
#include "presentation/CameraManager.h"
#include "presentation/UserInterfaceManager.h"
#include "run/Game.h"
#include "run/LevelMover.h"
#include "run/SceneQuery.h"

namespace game {

using namespace engine;

namespace {

// Must stay above levelCastSet: objects in one source file are initialised in order of definition,
// so the interface pointer is set to a finished object.
LevelCast theLevelCast;
// The cast is there before any scene loads: the library is linked whole into the program.
[[maybe_unused]] const bool levelCastSet = (ILevelCast::current = &theLevelCast, true);

const char* TraceStateName(CharacterState s) {
    switch (s) {
        case CharacterState::Normal: return "Normal";
        case CharacterState::Trick: return "Trick";
        case CharacterState::Busy: return "Busy";
    }
    // Reached only by a value outside the three named states, which is then traced as "Normal".
    return "Normal";
}

void TracePlayer(TraceFields& line, const CharacterMaster* master) {
    // A missing character is written as a null "player" instead of being left out, so the key is
    // in the trace either way.
    if (!master) {
        line.SetNull("player");
        return;
    }
    TraceFields player = line.Group("player");
    const vec3 p = master->transform()->position();
    const CharacterMotor* motor = master->Motor();
    const CharacterInput* input = master->CharacterInput();
    // Casts across from the power-up interface to Component, where the type information is read; a
    // power-up that is not a Component is traced as null.
    const auto* powerUp = dynamic_cast<const Component*>(master->CurrentPowerUp());
    player.Set("x", p.x);
    player.Set("y", p.y);
    player.Set("z", p.z);
    player.Set("state", TraceStateName(master->_currentCharacterState));
    player.Set("grounded", motor ? motor->IsGrounded() : false);
    player.Set("horizontal", input ? input->Horizontal : 0.0f);
    if (powerUp && powerUp->typeInfo()) player.Set("powerUp", powerUp->typeInfo()->name);
    else player.SetNull("powerUp");
}

// Names the HUD panels on view, in the order main menu, pause, game over, win. Because
// activeInHierarchy is asked, a panel that is switched on under an inactive parent is left out.
std::vector<std::string> TracePanels(const UserInterfaceManager* hud) {
    std::vector<std::string> names;
    if (!hud) return names;
    for (const Ref<GameObject>* panel : {&hud->_mainMenu, &hud->_pauseScreen, &hud->_gameOverScreen, &hud->_winScreen})
        if (*panel && (*panel)->activeInHierarchy()) names.push_back((*panel)->name);
    return names;
}

}  // namespace

// A failed step does not stop the later ones, so the Game may come out with some references null;
// code that uses them has to test first.
void LevelCast::Assemble(Game& game) {
    Scene* own = game.gameObject()->scene();
    game._player = SceneQuery::FindInScenes<CharacterMaster>(own);
    if (!game._player) {
        // Only the first entry of _playerTemplates is used, and only when the scene brings no
        // character.
        if (game._playerTemplates.empty() || !game._playerTemplates[0]) {
            Log::Error("Game: the scene has no character and no character template is set.");
        } else if (GameObject* copy = game.Copy(game._playerTemplates[0], "character")) {
            game._player = copy->GetComponent<CharacterMaster>();
            if (!game._player) Log::Error("Game: the character template has no CharacterMaster on its root.");
        }
    }

    // Unlike the character and the HUD, the rig is not searched for in the scene: each call copies
    // it from its template.
    if (GameObject* rig = game.Copy(game._cameraParentTemplate, "camera rig")) {
        game._camManager = rig->GetComponent<CameraManager>();
        if (!game._camManager) Log::Error("Game: the camera rig template has no CameraManager on its root.");
    }

    game._userInterfaceManager = SceneQuery::FindInScenes<UserInterfaceManager>(own);
    if (!game._userInterfaceManager) {
        if (GameObject* hud = game.Copy(game._userInterfaceTemplate, "HUD")) {
            game._userInterfaceManager = hud->GetComponent<UserInterfaceManager>();
            if (!game._userInterfaceManager) Log::Error("Game: the HUD template has no UserInterfaceManager on its root.");
        }
    }

    // A manager surviving from an earlier scene makes this copy remove itself.
    if (!game._audioManager)
        if (GameObject* audio = game.Copy(game._audioManagerTemplate, "audio manager"))
            game._audioManager = audio->GetComponent<AudioManager>();
}

// The result is stored in the motor, not kept up to date, so this has to be called again after the
// level's speed or the power-up changes.
void LevelCast::SetSteeringSpeed(Game& game) {
    if (!game._player || !game.levelMover) return;
    CharacterMotor* motor = game._player->Motor();
    if (!motor) return;
    // During the speed power-up steering keeps the scene's starting speed.
    const IPowerUp* powerUp = game._player->CurrentPowerUp();
    const bool speedPowerUp = powerUp && powerUp->keepsStartingSteeringSpeed();
    // With moveSensitivity 2, OriginalSpeed 10 and a baseLevelMoveStep now at 15, CurrentSpeed
    // becomes 30 normally and 20 during that power-up.
    const float s = speedPowerUp ? game.OriginalSpeed : game.levelMover->baseLevelMoveStep;
    motor->CurrentSpeed = game.moveSensitivity * s;
}

CameraManager* LevelCast::Camera(const Game& game) const { return game._camManager.Get(); }

void LevelCast::ShakeCamera(const Game& game, float strength) {
    if (CameraManager* cam = game.CamManager()) cam->SetCameraShake(strength);
}

void LevelCast::SetCameraTarget(const Game& game, Transform* target) {
    if (CameraManager* cam = game.CamManager()) cam->SetCameraTarget(target);
}

void LevelCast::HideMainMenu(const Game& game) {
    if (game._userInterfaceManager && game._userInterfaceManager->_mainMenu)
        game._userInterfaceManager->_mainMenu->SetActive(false);
}

// Goes over the CharacterCustomisation components found rather than a Game's player, so a dressed
// character that is not the player is covered too.
void LevelCast::RedressCharacters() {
    for (CharacterCustomisation* dresser : FindObjectsOfType<CharacterCustomisation>()) dresser->Redress();
}

void LevelCast::WriteTrace(TraceFields& line, const Game& game) const {
    TracePlayer(line, game._player.Get());
    line.SetTexts("panels", TracePanels(game._userInterfaceManager.Get()));
}

// Taken from AudioManager's static instance, not from a Game's _audioManager, so a manager that
// came from an earlier scene is reached as well.
IRunSound* LevelCast::Sound() const { return AudioManager::instance.Get(); }

}  // namespace game
