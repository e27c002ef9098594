#include "pickups/Goal.h"

#include <limits>

#include "character/CharacterMaster.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/prefs/SettingsStore.h"
#if PD_GAME_HAS_ANALYTICS
#include "engine/services/Analytics.h"
#endif
#include "pickups/Cutscene.h"
#include "presentation/AudioManager.h"
#include "presentation/CameraManager.h"
#include "run/Game.h"
#include "run/ProgressKeys.h"

namespace game {

using namespace engine;

void Goal::Describe(Schema<Goal>& s) {
    s.Base<Interactable>();
    s.Field("distanceToPlayer", &Goal::distanceToPlayer);
    s.Field("_winScreenDelayTime", &Goal::_winScreenDelayTime);
    s.Field("_winCutscene", &Goal::_winCutscene);
    s.Field("_updateRate", &Goal::_updateRate);
    s.Method("ShowWinScreen", &Goal::ShowWinScreen);
}
REGISTER_BEHAVIOUR(Goal);

void Goal::Start() {
    startPosition = transform()->position().z;
    Game::DistanceTravelled = startPosition;
    Game* game = Game::instance.Get();
    if (game) {
        game->goal = this;
        if (game->_player) _playerPlace = game->_player->transform();
    }
    _cameraBlendStyle = CameraBlendDefinition::Cut();
    if (_winCutscene) {
        GameObject* go = _winCutscene->gameObject();
        go->SetActive(true);
        _winCutscene->StopCutscene();
        go->SetActive(false);
    }
}

void Goal::Update() {
    if (Game::isGameOver) return;
    if (_updateRate > 0.0f) {
        _updateRate -= Time::deltaTime;
        return;
    }
    if (!_playerPlace || startPosition == 0.0f) return;
    // The share of the starting gap the rider has closed. In a level that stands still the goal
    // stays put and this is the rider's z over the goal's; in a level that moves towards the rider
    // it is the goal's approach that closes the gap, which the rider's own z would never show.
    const float gap = transform()->position().z - _playerPlace->position().z;
    distanceToPlayer = 1.0f - gap / startPosition;
}

void Goal::Interacted() {
    _isInteracted = true;
    if (AudioManager* audio = AudioManager::instance.Get()) {
        audio->PlaySFX("Celebration");
        audio->SwitchToHighPassFilter(1.0f);
    }
    Game* game = Game::instance.Get();
    if (game)
        if (CameraManager* cam = game->CamManager()) cam->SetCameraTransition(_cameraBlendStyle);
    if (game) game->ChangeLevelSpeed(0);
    if (_winCutscene) {
        _winCutscene->gameObject()->SetActive(true);
        _winCutscene->StartCutscene();
        Invoke("ShowWinScreen", _winCutscene->cutsceneDuration());
    } else {
        Invoke("ShowWinScreen", _winScreenDelayTime);
    }
}

void Goal::ShowWinScreen() {
    Game::isWin = true;
    if (!SettingsStore::HasKey(ProgressKeys::LevelsCompleted)) return;
    const int n = SettingsStore::GetInt(ProgressKeys::LevelsCompleted);
#if PD_GAME_HAS_ANALYTICS
    const Game* game = Game::instance.Get();
    Analytics::GameFinished(true, Game::CoinsCollected - (game ? game->_levelCoins : Game::CoinsCollected));
#endif
    // The stored count comes from a file a player can edit: it saturates instead of overflowing.
    if (n < std::numeric_limits<int>::max()) SettingsStore::SetInt(ProgressKeys::LevelsCompleted, n + 1);
}

}  // namespace game
