#pragma once
// Ends the dialogue beside it when the player makes the chosen gesture in a frame.
#include "character/InputChoices.h"
#include "engine/core/Behaviour.h"

namespace game {

class DialogueText;

class DialogueInput : public engine::Behaviour {
public:
    static void Describe(engine::Schema<DialogueInput>& s);

    InputChoices _inputToEndDialogue = InputChoices::SwipeUp;
    engine::Ref<DialogueText> _dialogueText;

    // Whether the chosen gesture is present in this frame's gesture flags.
    static bool GesturePresent(InputChoices choice);

    void Start() override;
    void Update() override;
};

}  // namespace game
