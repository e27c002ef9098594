#pragma once
// The running level: the scene's entry point and the run's state that the rest of the game reads.
// One Game per level scene, beside a PauseManager; the level root carries the LevelMover it refers to.
//
// The run's totals and flags are static: they outlive the scene and are cleared when the level's
// Game is destroyed. The coin total is written to the settings store then and reloaded by the next,
// and also while the level runs: at most half a second after it changed, and at once when the app
// loses focus, so a killed app loses no coin it showed for longer than that.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class CharacterMaster;
class LevelMover;
class PauseManager;
class LoadingHandler;
class CameraManager;
class AudioManager;
class UserInterfaceManager;

class Game : public engine::Behaviour {
public:
    static void Describe(engine::Schema<Game>& s);

    // Editor-set templates. Only the first character template is used, and only when the scene
    // holds no character.
    std::vector<engine::Ref<engine::GameObject>> _playerTemplates;
    engine::Ref<engine::GameObject> _cameraParentTemplate;
    engine::Ref<engine::GameObject> _userInterfaceTemplate;
    engine::Ref<engine::GameObject> _audioManagerTemplate;

    // The first Game wins; a later one lives on without taking over. Keeps referring to a destroyed
    // Game until the next one is created.
    static inline engine::Ref<Game> instance;

    // The level's cast, found or copied when the Game wakes (ILevelCast::Assemble).
    engine::Ref<CharacterMaster> _player;
    engine::Ref<UserInterfaceManager> _userInterfaceManager;
    engine::Ref<AudioManager> _audioManager;
    engine::Ref<CameraManager> _camManager;
    engine::Ref<PauseManager> pauseManager;
    CameraManager* CamManager() const;

    bool AudioSwitch = false;

    static inline float Score = 0.0f;
    static inline float DistanceTravelled = 0.0f;
    // The player's whole coin total, not only this run's.
    static inline int CoinsCollected = 0;
    static inline bool isGameOver = false;
    static inline bool isWin = false;

    float OriginalSpeed = 0.0f;
    engine::Ref<LevelMover> levelMover;
    float moveSensitivity = 0.7f;
    // The scene's LoadingHandler: a handler sets itself here when it wakes; the menus load through it.
    static inline engine::Ref<LoadingHandler> _loadingHandler;
    float originalBaseSpeed = 0.0f;
    float originalMaxSpeed = 0.0f;
    // The level's goal (a LevelGoal): the goal sets itself here when it starts; empty in a level without one.
    engine::Ref<engine::Component> goal;
    bool HasIntroDialogue = false;
    bool isLevelStatic = false;
    bool isEndlessMode = false;
    bool isLevelStarted = false;
    int _levelCoins = 0;
    int currentLevel = 0;

    bool isPaused() const;

    static void UpdateScore(float delta) { Score += delta; }
    static void UpdateCurrency(int delta) { CoinsCollected += delta; }
    void ChangeLevelSpeed(int speed);
    void ResetLevelSpeed();
    float GetLevelSpeed() const;
    void ResumeGame();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // A copy of a template at the scene root; an error line names a template that is not set.
    engine::GameObject* Copy(const engine::Ref<engine::GameObject>& templ, const char* what);

private:
    void AdvanceRun();
    void SetSteeringSpeed();
    void PlayGameOverAudio();
    void StoreCoinsWhenDue();
    void StoreCoins();
    void OnFocusChanged(bool lost);

    int _storedCoins = 0;
    double _coinsDueAt = -1.0;  // unscaled time at which a changed total is stored; -1: unchanged
    std::uint64_t _focusToken = 0;
};

}  // namespace game
