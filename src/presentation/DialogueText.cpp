/*
 * Prepares one dialogue's lines and hands them to the DialogueSystem it refers to. Start brings
 * the per-line lists to the length of _dialogue, passes everything over, and only then activates
 * the system's object. Afterwards this component's own object stays active only when
 * _finishRequiresInput is set, until EndDialogue switches it off.
 */
#include "presentation/DialogueText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace game {

using namespace engine;

void DialogueText::Describe(Schema<DialogueText>& s) {
    s.Field("dialogueSystem", &DialogueText::dialogueSystem);
    s.Field("_dialogue", &DialogueText::_dialogue);
    s.Field("_dialogueImages", &DialogueText::_dialogueImages);
    s.Field("_dialogueImages2", &DialogueText::_dialogueImages2);
    s.Field("_typeWriterEffectDisabled", &DialogueText::_typeWriterEffectDisabled);
    s.Field("_noSlowDown", &DialogueText::_noSlowDown);
    s.Field("_freezeInPlace", &DialogueText::_freezeInPlace);
    s.Field("_isIntroDialogue", &DialogueText::_isIntroDialogue);
    s.Field("_finishRequiresInput", &DialogueText::_finishRequiresInput);
    s.Method("EndDialogue", &DialogueText::EndDialogue);
}
REGISTER_BEHAVIOUR(DialogueText);

void DialogueText::Start() {
    const std::size_t lines = _dialogue.size();
    DialogueSystem::FitToLines(lines, _typeWriterEffectDisabled);
    DialogueSystem::FitToLines(lines, _noSlowDown);
    DialogueSystem::FitToLines(lines, _freezeInPlace);
    DialogueSystem::FitToLines(lines, _dialogueImages);
    DialogueSystem::FitToLines(lines, _dialogueImages2);
    // Without a system nothing can be handed over, so the object switches itself off here and the
    // code below may use the reference unchecked.
    if (!dialogueSystem) {
        Log::Error("DialogueText: no dialogue system is set on " + gameObject()->name + "; the dialogue is not shown.");
        gameObject()->SetActive(false);
        return;
    }
    dialogueSystem->AssignNewText(_dialogue, _dialogueImages, _dialogueImages2, _typeWriterEffectDisabled, _noSlowDown,
                                  _freezeInPlace, _finishRequiresInput, _isIntroDialogue);
    // Activated after AssignNewText, so the system has been given this dialogue before its object
    // comes on.
    dialogueSystem->gameObject()->SetActive(true);
    if (!_finishRequiresInput) gameObject()->SetActive(false);
}

void DialogueText::EndDialogue() {
    if (dialogueSystem) dialogueSystem->EndUsingInput();
    gameObject()->SetActive(false);
}

}  // namespace game
