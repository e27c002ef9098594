/*
 * Polls the static swipe flags every frame and, when the chosen one is set, ends the dialogue of
 * the DialogueText on the same object.
 */
#include "presentation/DialogueInput.h"

#include "character/SwipeControls.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "presentation/DialogueText.h"

namespace game {

using namespace engine;

void DialogueInput::Describe(Schema<DialogueInput>& s) {
    s.Field("_inputToEndDialogue", &DialogueInput::_inputToEndDialogue);
}
REGISTER_BEHAVIOUR(DialogueInput);

bool DialogueInput::GesturePresent(InputChoices choice) {
    switch (choice) {
        case InputChoices::Dragging: return SwipeControls::isDragging;
        case InputChoices::SwipeLeft: return SwipeControls::swipeLeft;
        case InputChoices::SwipeRight: return SwipeControls::swipeRight;
        case InputChoices::SwipeDown: return SwipeControls::swipeDown;
        case InputChoices::SwipeUp: return SwipeControls::swipeUp;
    }
    // Reached only by a value outside the listed choices, which counts as no gesture.
    return false;
}

// Looked up once; without a DialogueText on this object, Update does nothing.
void DialogueInput::Start() { _dialogueText = gameObject()->GetComponent<DialogueText>(); }

void DialogueInput::Update() {
    if (_dialogueText && GesturePresent(_inputToEndDialogue)) _dialogueText->EndDialogue();
}

}  // namespace game
