#pragma once
// The goal at the far end of an authored level. It measures the rider's progress for the HUD's
// goal bar and, when touched, stops the level, plays the celebration and the win cutscene (or
// waits _winScreenDelayTime without one), then raises the win state and counts the level won.
// The goal is not a hazard: an invincible or tricking rider wins all the same.
#include "character/Interactable.h"
#include "engine/camrig/CameraBlend.h"
#include "engine/core/GameObject.h"
#include "run/LevelGoal.h"

namespace game {

class Cutscene;

class Goal : public Interactable, public LevelGoal {
public:
    static void Describe(engine::Schema<Goal>& s);

    float distanceToPlayer = 0.0f;
    float startPosition = 0.0f;
    float _winScreenDelayTime = 2.0f;
    engine::Ref<Cutscene> _winCutscene;
    engine::Ref<engine::Transform> _playerPlace;
    float _updateRate = 3.0f;
    engine::CameraBlendDefinition _cameraBlendStyle;

    float DistanceToPlayer() const override { return distanceToPlayer; }

    void Interacted() override;
    void ShowWinScreen();

    void Start() override;
    void Update() override;
};

}  // namespace game
