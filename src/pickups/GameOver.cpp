/*
 * Splits its work by how often it must happen: Start wires the buttons and writes the level line
 * once, while OnEnable refreshes the run's figures at each showing. Text and button references are
 * optional, and an unset one is skipped. The figures come from static values on Game, so the panel
 * needs no game object to show them.
 */
#include "pickups/GameOver.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/SettingsStore.h"
#if PD_GAME_HAS_ANALYTICS
#include "engine/services/Analytics.h"
#include "engine/services/Localization.h"
#endif
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "run/Game.h"
#include "run/ProgressKeys.h"

namespace game {

using namespace engine;

void GameOver::Describe(Schema<GameOver>& s) {
    s.Base<Menu>();
    s.Field("_isWinScreen", &GameOver::_isWinScreen);
    s.Field("_scoreText", &GameOver::_scoreText);
    s.Field("_distanceTravelledText", &GameOver::_distanceTravelledText);
    s.Field("_coinsCollectedText", &GameOver::_coinsCollectedText);
    s.Field("_levelText", &GameOver::_levelText);
    s.Field("_restartButton", &GameOver::_restartButton);
    s.Field("_returnToMenuButton", &GameOver::_returnToMenuButton);
    s.Field("_winButton", &GameOver::_winButton);
}
REGISTER_BEHAVIOUR(GameOver);

// Takes a pointer to a Menu operation so that one helper serves all the buttons. The listener
// holds a Ref instead of a bare this, and a click that arrives after the panel is gone does
// nothing. Each call adds another listener, which is why wiring belongs in Start and not in
// OnEnable, where a second showing would make one click act twice.
void GameOver::Wire(const Ref<Button>& button, void (Menu::*operation)()) {
    if (!button) return;
    Ref<GameOver> self(this);
    button->onClick.Add([self, operation] {
        if (self) (self.Get()->*operation)();
    });
}

namespace {

// "Level {0} Complete!" in the selected language, where the table has the line.
std::string LevelLine(int level) {
    std::string line = "Level {0} Complete!";
#if PD_GAME_HAS_ANALYTICS
    if (Localization::Get().HasString("end.levelComplete")) line = Localization::Get().GetString("end.levelComplete");
#endif
    // The placeholder is three characters long, so level 7 gives "Level 7 Complete!". A
    // translation without the placeholder is returned unchanged, with no number.
    const std::size_t at = line.find("{0}");
    if (at != std::string::npos) line.replace(at, 3, std::to_string(level));
    return line;
}

}  // namespace

void GameOver::Start() {
    if (_isWinScreen) {
        Wire(_winButton, &Menu::LoadNextLevel);
        // Without the key nothing was counted; the line then names the level just played.
        if (_levelText) {
            const Game* game = Game::instance.Get();
            // The stored count takes precedence; if there is neither a stored count nor a game,
            // the line falls back to level 1.
            const int level = SettingsStore::HasKey(ProgressKeys::LevelsCompleted)
                                  ? SettingsStore::GetInt(ProgressKeys::LevelsCompleted)
                                  : (game ? game->currentLevel : 1);
            _levelText->SetText(LevelLine(level));
        }
    }
    Wire(_restartButton, &Menu::RestartCurrentLevel);
    Wire(_returnToMenuButton, &Menu::ReturnToMainMenu);
}

void GameOver::OnEnable() {
    // Halves round to the even neighbour: 2.5 shows as 2 and 3.5 as 4. Only the displayed text is
    // rounded, not the stored score.
    if (_scoreText) _scoreText->SetText(std::to_string(math::RoundHalfEven(Game::Score)));
    if (_distanceTravelledText) _distanceTravelledText->SetText(std::to_string(math::RoundHalfEven(Game::DistanceTravelled)) + " m");
    if (_coinsCollectedText) _coinsCollectedText->SetText(std::to_string(Game::CoinsCollected));
#if PD_GAME_HAS_ANALYTICS
    if (Game::isGameOver) Analytics::GameFinished(false, 0);
#endif
}

}  // namespace game
