#pragma once
// A tutorial slowdown zone. Each time its object becomes active it shows its prompt, muffles the
// music and drops the level to a fifth of its starting speed; a drag after the first half second
// (or the end of _slowDownTime) puts the speed back, hides the prompt and removes this behaviour,
// so a zone slows the level once. Its timers count game time and stand still while paused.
#include "character/InputChoices.h"
#include "engine/core/Behaviour.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class TutorialPrompt;

class Slowdown : public engine::Behaviour {
public:
    static void Describe(engine::Schema<Slowdown>& s);

    float _slowDownTime = 1.0f;
    engine::Ref<TutorialPrompt> _tutorialPrompt;
    InputChoices _inputToExit = InputChoices::Dragging;
    bool _allowExit = false;

    void BeginSlowdown();
    void StopSlowdown();
    void CheckInput();

    void OnEnable() override;
    void Update() override;

private:
    bool _stopped = false;
};

}  // namespace game
