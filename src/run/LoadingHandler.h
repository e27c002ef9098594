#pragma once
// Moves the player between scenes: every scene that can load another holds one, with its own
// loading screen. A load runs as one routine: it shows the loading screen, loads the target with
// activation held back while the progress bar follows, and at the 0.9 hand-over fills the bar,
// lets the new scene in and sets the time scale back to 1 (a load may start from a pause).
//
// Scene indices: 0 start-up, 1 main menu, 2 … count − 2 the levels in play order, count − 1 the
// endless level. The activated scene replaces this one, and this handler with it.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace engine {
template <typename T> struct Schema;
class Slider;
}  // namespace engine

namespace game {

class LoadingHandler : public engine::Behaviour {
public:
    static void Describe(engine::Schema<LoadingHandler>& s);

    static constexpr int kMainMenuIndex = 1;

    engine::Ref<engine::GameObject> loadingScreenVisuals;
    engine::Ref<engine::Slider> progressBarSlider;  // range 0–100
    int minLevel = 1;                               // lowest index a random level may be
    static constexpr int kMaxLevelBeforeCreation = 4;
    int MaxLevel = kMaxLevelBeforeCreation;         // the scene count once the handler is created
    engine::Ref<engine::GameObject> loadingScreenBackgroundVisuals;
    engine::Ref<engine::GameObject> menuVisuals;

    // The scene's handler (the first live one, active or not), or null.
    static LoadingHandler* InScene(const engine::Scene* scene);

    void LoadLevel(int levelToLoad);
    void LoadEndlessMode();
    void LoadNextLevel();
    void LoadRandomLevel();
    void RestartLevel();
    // The main menu's own operation: scene buttons bind to it by name.
    void LoadMainMenu();
    void QuitGame();

    // The target of the load in progress, −1 when none has started.
    int loadingLevel() const { return _loadingLevel; }

    void Awake() override;

private:
    void StartLoad(int levelToLoad);
    engine::Routine LoadAsynchronously(int levelToLoad);
    int _loadingLevel = -1;
};

}  // namespace game
