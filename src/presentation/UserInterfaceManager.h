#pragma once
// The in-level HUD: score and coin counters, goal bar, steering slider, portrait, trick-ramp arrow,
// and the start, pause, game-over and win panels switched by the run's state. The end and pause
// panels are recomputed from the run state every frame, so nothing else needs to remember them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {
template <typename T> struct Schema;
class Text;
class Slider;
class Image;
class Sprite;
class Camera;
}

namespace game {

class UserInterfaceManager : public engine::Behaviour {
public:
    static void Describe(engine::Schema<UserInterfaceManager>& s);

    engine::Ref<engine::Text> distanceTravelledText;
    engine::Ref<engine::Text> coinsCollectedText;
    engine::Ref<engine::Slider> _movementSlider;
    engine::Ref<engine::Slider> _goalSlider;
    engine::Ref<engine::GameObject> _mainMenu;
    engine::Ref<engine::GameObject> _winScreen;
    engine::Ref<engine::GameObject> _gameOverScreen;
    engine::Ref<engine::GameObject> _pauseScreen;
    engine::Ref<engine::Image> speedLines;
    engine::Ref<engine::Image> _characterPortraitImage;
    std::vector<std::shared_ptr<engine::Sprite>> _characterPortraitSprites;
    engine::Ref<engine::Camera> _mainCamera;
    engine::Ref<engine::GameObject> _buttonPrompt;

    // "Score : <color=yellow>0012</color>": the score rounded half to even, at least four digits.
    using ScoreBuffer = std::array<char, 64>;
    static std::string ScoreText(float score);
    // The same into a buffer of the caller's, without allocating.
    static std::string_view ScoreText(float score, ScoreBuffer& out);

    void MoveTrickArrow(engine::vec3 currentTrickRamp);
    void HideTrickArrow();
    void OnTrickValueChanged();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The comfort options, applied at start and whenever they change.
    void ApplyComfortOptions();
    float _appliedTextScale = 1.0f;
    float _sliderHome[2] = {-1.0f, -1.0f};
    std::uint64_t _comfortToken = 0;

    std::uint64_t _sliderToken = 0;
    // The counters are rewritten only when what they show changes, so a steady frame builds no text.
    long _shownScore = -1;
    int _shownCoins = -1;
    bool _countersShown = false;
};

}  // namespace game
