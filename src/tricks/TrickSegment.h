#pragma once
// Base of every trick mini-game. Owns the mini-game's screen elements (a visuals root, the trick
// buttons, a finish button, three labels), wires the trick buttons to the segment, runs the shared
// life cycle (create, start, end) and the shared mechanics: the combo and score of a correct action
// with their texts, the penalty of a wrong action, the choice of the next button, the timed shrink
// of the current button and the move of an element to a random screen point.
//
// The controller (CharacterTrick) sees a segment only through the virtual operations below and
// reads totalScoreEarned before it ends the segment. Screen elements are placed in screen pixels
// (origin bottom left, z = 0). A segment is made once per level and reused; its routines run on it
// and all stop at its end.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {
template <typename T> struct Schema;
class Button;
class Text;
}

namespace game {

class CharacterMaster;

class TrickSegment : public engine::Behaviour {
public:
    static void Describe(engine::Schema<TrickSegment>& s);

    // The combo label at the cap.
    static constexpr const char* kMaxComboText = "x <size=110%><color=yellow>MAX</color></size>";

    engine::Ref<CharacterMaster> master;
    engine::Ref<engine::GameObject> _trickSegmentVisuals;
    engine::Ref<engine::Text> _currentComboText;
    engine::Ref<engine::Text> _totalScoreEarnedText;
    engine::Ref<engine::Text> _scoreText;
    std::vector<engine::Ref<engine::Button>> _trickButtons;
    engine::Ref<engine::Button> _finishButton;
    int baseScorePerAction = 20;
    int totalScoreEarned = 0;
    int currentClickCombo = 0;
    int maxClickCombo = 5;
    engine::Ref<engine::GameObject> _currentTrickButton;
    bool _isButtonPulsing = false;
    int _currentButtonNumber = 0;
    int _previousButtonNumber = 0;
    float _timeTillButtonChanges = 1.5f;
    float _buttonDelay = 0.25f;
    float _scaleTimeMultiplier = 1.3f;

    virtual void OnCreate();
    virtual void OnTrickSegmentStart(CharacterMaster* master);
    virtual void OnTrickButtonClick(engine::Button* clickedButton);
    virtual void ExecuteTrick();
    virtual void OnTrickSegmentEnd();
    virtual void GenerateNewButtonPos();
    virtual void IncorrectPlayerAction();
    virtual void ShrinkButtons();
    virtual engine::Routine MoveTowardsRandomPos(engine::Ref<engine::Transform> element, float multiplier);
    virtual void ReachedNewPosition();
    // One step of MoveTowardsRandomPos: the element has just been placed at `at`, fraction f of the
    // way. Segments whose moving button carries more with it (a border, a colour) add it here.
    virtual void OnMoveStep(engine::vec3 at, float f);

    void OnFinishButtonClick();
    void HideTrickButtons();
    void DisplayTrickButton(int trickNum, bool value);
    // Shown from half of the anti-gravity time on; a tap ends the flight early.
    void ShowFinishButton();
    engine::Routine ShrinkCurrentTrickButton();

    void OnDestroy() override;

protected:
    static void PlayTrickSound();
    static void ResetTrickSounds();
    static void ShakeCamera(float intensity);
    static void SetHudActive(bool value);
    void ShowComboLabel();
    void SetLabel(const engine::Ref<engine::Text>& label, std::string_view text) const;
    void SetActive(const engine::Ref<engine::GameObject>& object, bool value) const;

private:
    std::vector<std::uint64_t> _clickTokens;
    std::uint64_t _finishToken = 0;
};

}  // namespace game
