#pragma once
// Shows a dialogue: lines revealed letter by letter beside two portraits, while the level crawls
// (a tenth of its speed, music muffled) or nearly stops (a hundredth, the rider's gravity off), or
// runs on for lines marked _noSlowDown. The dialogue runs while this object is active; it ends
// after the last line by itself, by a tap (TapToSkip, bound in scene data) or, when
// _finishRequiresInput is set, only by the player's gesture (DialogueInput). Its waits count game
// time, so a paused game freezes the reveal where it is. A line that is a key of the string tables
// shows in the selected language.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace engine {
template <typename T> struct Schema;
class Text;
class Image;
class Sprite;
}

namespace game {

class DialogueSystem : public engine::Behaviour {
public:
    static void Describe(engine::Schema<DialogueSystem>& s);
    using Pictures = std::vector<std::shared_ptr<engine::Sprite>>;

    engine::Ref<engine::Text> _dialogueText;
    engine::Ref<engine::Image> _characterPortrait1;
    engine::Ref<engine::Image> _characterPortrait2;
    float _characterDelay = 0.04f;
    float _sentenceDelay = 2.0f;
    std::vector<std::string> _dialogue;
    Pictures _dialogueImages;
    Pictures _dialogueImages2;
    std::vector<bool> _typeWriterEffectDisabled;
    std::vector<bool> _noSlowDown;
    std::vector<bool> _freezeInPlace;
    bool _finishRequiresInput = false;
    std::shared_ptr<engine::Sprite> emptySprite;
    int _currentDialogue = 0;
    bool _revealStarted = false;
    int _currentVisibleCharacters = 0;
    int _visibleCharacterCount = 0;
    bool _isIntroDialogue = false;

    void AssignNewText(std::vector<std::string> dialogue, Pictures dialogueImages, Pictures dialogueImages2,
                       std::vector<bool> typeWriterEffectDisabled, std::vector<bool> noSlowDown,
                       std::vector<bool> freezeInPlace, bool finishRequiresInput, bool isIntroDialogue);
    void Reset();
    void SetEmptySprite(Pictures& pictures);
    engine::Routine RevealText();
    void DisableTypeWriter();
    void DialogueFinished();
    void TapToSkip();
    void EndUsingInput();

    // Per-line arrays of another length than the lines are replaced by all-false (or all-empty)
    // arrays of the right length; DialogueText uses the same rule.
    static void FitToLines(std::size_t lines, std::vector<bool>& flags);
    static void FitToLines(std::size_t lines, Pictures& pictures);

    void Start() override;
    void Update() override;

private:
    int TextCharacterCount() const;
    void FitArraysToLines();
    void KeepRoomForLines();
    void EndDialogue();
    bool _broken = false;
};

}  // namespace game
