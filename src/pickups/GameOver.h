#pragma once
// An end panel: the game-over panel or, with _isWinScreen, the win panel. It shows the run's
// score, distance and coins each time it is shown and wires its buttons to the menu operations.
// The win panel starts inactive in the scene, so its first frame comes after the win and its level
// line counts the level just won. A panel shown while the run is over reports the failed run. The
// buttons call the menu operations, which load through the level's LoadingHandler.
#include "presentation/Menu.h"

namespace engine {
template <typename T> struct Schema;
class Text;
class Button;
}

namespace game {

class GameOver : public Menu {
public:
    static void Describe(engine::Schema<GameOver>& s);

    bool _isWinScreen = false;
    engine::Ref<engine::Text> _scoreText;
    engine::Ref<engine::Text> _distanceTravelledText;
    engine::Ref<engine::Text> _coinsCollectedText;
    engine::Ref<engine::Text> _levelText;
    engine::Ref<engine::Button> _restartButton;
    engine::Ref<engine::Button> _returnToMenuButton;
    engine::Ref<engine::Button> _winButton;

    void Start() override;
    void OnEnable() override;

private:
    void Wire(const engine::Ref<engine::Button>& button, void (Menu::*operation)());
};

}  // namespace game
