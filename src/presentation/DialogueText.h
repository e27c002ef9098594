#pragma once
// One dialogue's content as scene data. On its first frame it hands the content to the dialogue
// system and shows it; unless the dialogue must be ended by the player's gesture, it then switches
// its own object off, so the DialogueInput beside it stops listening.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "presentation/DialogueSystem.h"

namespace game {

class DialogueText : public engine::Behaviour {
public:
    static void Describe(engine::Schema<DialogueText>& s);

    engine::Ref<DialogueSystem> dialogueSystem;
    std::vector<std::string> _dialogue;
    DialogueSystem::Pictures _dialogueImages;
    DialogueSystem::Pictures _dialogueImages2;
    std::vector<bool> _typeWriterEffectDisabled;
    std::vector<bool> _noSlowDown;
    std::vector<bool> _freezeInPlace;
    bool _isIntroDialogue = false;
    bool _finishRequiresInput = false;

    void EndDialogue();

    void Start() override;
};

}  // namespace game
