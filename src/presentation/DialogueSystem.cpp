/*
 * Steps through the lines by index, with one RevealText routine for each. Update starts a routine
 * when a line is left and _revealStarted is false; the routine sets speed, pictures and text,
 * counts the letters up, waits, then advances the index and clears the flag so that Update can
 * start the next. Taps and gestures go through DialogueFinished, which stops the routine and does
 * that last step itself. EndDialogue restores level speed and gravity and switches the object off.
 */
#include "presentation/DialogueSystem.h"

#include <algorithm>

#include "character/CharacterMaster.h"
#include "character/CharacterMotor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#if PD_GAME_HAS_ANALYTICS
#include "engine/services/Localization.h"
#endif
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "presentation/AudioManager.h"
#include "run/Game.h"

namespace game {

using namespace engine;

void DialogueSystem::Describe(Schema<DialogueSystem>& s) {
    s.Field("_dialogueText", &DialogueSystem::_dialogueText);
    s.Field("_characterPortrait1", &DialogueSystem::_characterPortrait1);
    s.Field("_characterPortrait2", &DialogueSystem::_characterPortrait2);
    s.Field("_characterDelay", &DialogueSystem::_characterDelay);
    s.Field("_sentenceDelay", &DialogueSystem::_sentenceDelay);
    s.Field("_dialogue", &DialogueSystem::_dialogue);
    s.Field("_dialogueImages", &DialogueSystem::_dialogueImages);
    s.Field("_dialogueImages2", &DialogueSystem::_dialogueImages2);
    s.Field("_typeWriterEffectDisabled", &DialogueSystem::_typeWriterEffectDisabled);
    s.Field("_noSlowDown", &DialogueSystem::_noSlowDown);
    s.Field("_freezeInPlace", &DialogueSystem::_freezeInPlace);
    s.Field("_finishRequiresInput", &DialogueSystem::_finishRequiresInput);
    s.Field("emptySprite", &DialogueSystem::emptySprite);
    s.Field("_isIntroDialogue", &DialogueSystem::_isIntroDialogue);
    s.Method("Reset", &DialogueSystem::Reset);
    s.Method("DisableTypeWriter", &DialogueSystem::DisableTypeWriter);
    s.Method("DialogueFinished", &DialogueSystem::DialogueFinished);
    s.Method("TapToSkip", &DialogueSystem::TapToSkip);
    s.Method("EndUsingInput", &DialogueSystem::EndUsingInput);
}
REGISTER_BEHAVIOUR(DialogueSystem);

// Nothing is padded or cut: two flags for three lines are both dropped, and three false ones take
// their place.
void DialogueSystem::FitToLines(std::size_t lines, std::vector<bool>& flags) {
    if (flags.size() != lines) flags.assign(lines, false);
}

void DialogueSystem::FitToLines(std::size_t lines, Pictures& pictures) {
    if (pictures.size() != lines) pictures.assign(lines, nullptr);
}

namespace {

CharacterMotor* PlayerMotor() {
    const Game* game = Game::instance.Get();
    return game && game->_player ? game->_player->Motor() : nullptr;
}

void SetLevelSpeedFactor(float factor) {
    Game* game = Game::instance.Get();
    if (!game) return;
    // Single precision as the level speed itself, then to the nearest integer, halves to even.
    const float slowed = game->OriginalSpeed * factor;
    game->ChangeLevelSpeed(static_cast<int>(math::RoundHalfEven(slowed)));
}

// A line may be a key of the string tables; it then shows in the selected language.
// No copy: the label is written from the table's string or the line itself.
const std::string& LineText(const std::string& line) {
#if PD_GAME_HAS_ANALYTICS
    const Localization& tables = Localization::Get();
    if (!line.empty() && tables.HasString(line)) return tables.StringFor(line);
#endif
    return line;
}

}  // namespace

// The lines and their flags stay. If the same dialogue runs again, the cleared picture arrays are
// refilled with the empty picture by FitArraysToLines.
void DialogueSystem::Reset() {
    _currentDialogue = 0;
    if (_dialogueText) _dialogueText->SetText("");
    _dialogueImages.clear();
    _dialogueImages2.clear();
}

void DialogueSystem::AssignNewText(std::vector<std::string> dialogue, Pictures dialogueImages, Pictures dialogueImages2,
                                   std::vector<bool> typeWriterEffectDisabled, std::vector<bool> noSlowDown,
                                   std::vector<bool> freezeInPlace, bool finishRequiresInput, bool isIntroDialogue) {
    // Must come before the moves below, since it clears the picture arrays.
    Reset();
    _finishRequiresInput = finishRequiresInput;
    _dialogue = std::move(dialogue);
    _dialogueImages = std::move(dialogueImages);
    _dialogueImages2 = std::move(dialogueImages2);
    _typeWriterEffectDisabled = std::move(typeWriterEffectDisabled);
    _noSlowDown = std::move(noSlowDown);
    _freezeInPlace = std::move(freezeInPlace);
    Log::Info(std::string("Finish Requires Input") + (_finishRequiresInput ? "True" : "False"));
    _isIntroDialogue = isIntroDialogue;
    SetEmptySprite(_dialogueImages);
    SetEmptySprite(_dialogueImages2);
    // Lets the next Update start the first line, and lets a dialogue that cannot be shown be
    // logged anew.
    _revealStarted = false;
    _broken = false;
    KeepRoomForLines();
}

void DialogueSystem::SetEmptySprite(Pictures& pictures) {
    for (auto& picture : pictures)
        if (!picture) picture = emptySprite;
}

void DialogueSystem::Start() {
    FitArraysToLines();
    KeepRoomForLines();
}

void DialogueSystem::KeepRoomForLines() {
    // The label is rewritten with every line: room for the longest is made as the lines come, so
    // that a line shown in play takes nothing from the heap.
    if (!_dialogueText) return;
    std::size_t longest = 0;
    // Measures the text that will be shown, which for a table key can be longer than the key
    // itself.
    for (const std::string& line : _dialogue) longest = std::max(longest, LineText(line).size());
    _dialogueText->KeepRoom(longest);
}

// Called from Start and again before each line; arrays that already fit are left alone.
void DialogueSystem::FitArraysToLines() {
    const std::size_t lines = _dialogue.size();
    FitToLines(lines, _typeWriterEffectDisabled);
    FitToLines(lines, _noSlowDown);
    FitToLines(lines, _freezeInPlace);
    // A replaced picture array shows the empty picture, like a missing entry, not a blank image.
    if (_dialogueImages.size() != lines) {
        FitToLines(lines, _dialogueImages);
        SetEmptySprite(_dialogueImages);
    }
    if (_dialogueImages2.size() != lines) {
        FitToLines(lines, _dialogueImages2);
        SetEmptySprite(_dialogueImages2);
    }
}

// A missing label counts as zero characters.
int DialogueSystem::TextCharacterCount() const { return _dialogueText ? _dialogueText->characterCount() : 0; }

void DialogueSystem::Update() {
    // A dialogue that cannot show anything would hold the level slowed for good.
    if (_dialogue.empty() || !_dialogueText) {
        if (!_broken)
            Log::Error(std::string("DialogueSystem: ") + (_dialogue.empty() ? "the dialogue has no lines" : "no text control is set") +
                       " on " + gameObject()->name + "; the dialogue ends.");
        // Limits the error above to one entry until new text is assigned.
        _broken = true;
        EndDialogue();
        return;
    }
    if (_currentDialogue < static_cast<int>(_dialogue.size())) {
        if (!_revealStarted) StartRoutine(RevealText());
    } else if (!_finishRequiresInput) {
        DialogueFinished();
    }
}

Routine DialogueSystem::RevealText() {
    // Set before the first wait, or Update would start a second routine for the same line in the
    // next frame.
    _revealStarted = true;
    const int line = _currentDialogue;
    const auto at = static_cast<std::size_t>(line);
    // A dialogue handed over after this object's first frame has not been fitted yet.
    FitArraysToLines();

    // _noSlowDown wins when a line is marked with both flags.
    if (_noSlowDown[at]) {
        if (Game* game = Game::instance.Get()) game->ResetLevelSpeed();
    } else if (_freezeInPlace[at]) {
        // Gravity comes back in EndDialogue, not at the end of this line, so it stays off through
        // the lines that follow.
        if (CharacterMotor* motor = PlayerMotor()) motor->ToggleGravity(false);
        SetLevelSpeedFactor(0.01f);
    } else {
        if (AudioManager* audio = AudioManager::instance.Get()) audio->SwitchToLowPassFilter(1.0f);
        SetLevelSpeedFactor(0.1f);
    }
    // Both portraits are needed; with one missing, the other keeps its picture.
    if (_characterPortrait1 && _characterPortrait2) {
        _characterPortrait1->sprite = _dialogueImages[at];
        _characterPortrait2->sprite = _dialogueImages2[at];
    }
    _dialogueText->SetText(LineText(_dialogue[at]));
    _currentVisibleCharacters = 0;
    // Read after SetText, because it counts the text the label holds now.
    const int total = _dialogueText->characterCount();
    for (;;) {
        if (_typeWriterEffectDisabled[at]) DisableTypeWriter();
        // Dividing by total + 1 lets the result reach total itself: with 10 letters it runs from 0
        // to 10. An empty line gives 0 % 1 = 0 and goes straight to the sentence delay.
        _visibleCharacterCount = _currentVisibleCharacters % (total + 1);
        _dialogueText->maxVisibleCharacters = _visibleCharacterCount;
        if (_visibleCharacterCount < total) {
            // Counted before the wait: a tap during the wait (DisableTypeWriter) sets the count to the
            // whole line, which the next pass then shows; counted after it, the count would pass the
            // line's length and the modulo would start the reveal over.
            ++_currentVisibleCharacters;
            co_await Wait::Seconds(_characterDelay);
            continue;
        }
        co_await Wait::Seconds(_sentenceDelay);
        if (AudioManager* audio = AudioManager::instance.Get()) audio->SwitchToNoFilter(1.0f);
        // No wait stands between these two steps, so Update never sees the flag cleared with the
        // old index.
        _revealStarted = false;
        ++_currentDialogue;
        co_return;
    }
}

// Only raises the count; the label changes on the running routine's next pass, up to
// _characterDelay later.
void DialogueSystem::DisableTypeWriter() {
    const int count = TextCharacterCount();
    if (_visibleCharacterCount < count) _currentVisibleCharacters = count;
}

void DialogueSystem::DialogueFinished() {
    DisableTypeWriter();
    // A line still being revealed is only completed, and a further call moves on. With 12 of 30
    // letters shown, the first tap sets the count to 30; once the routine has shown them, the next
    // tap leaves the line.
    if (_visibleCharacterCount >= TextCharacterCount()) {
        // The stopped routine never reaches its own ending, so the filter, the flag and the index
        // are handled here instead.
        StopAllRoutines();
        if (AudioManager* audio = AudioManager::instance.Get()) audio->SwitchToNoFilter(1.0f);
        _revealStarted = false;
        ++_currentDialogue;
    }
    if (_currentDialogue >= static_cast<int>(_dialogue.size())) EndDialogue();
}

// Speed and gravity are both restored whatever the lines did to them, so it works from any point
// in the dialogue.
void DialogueSystem::EndDialogue() {
    if (Game* game = Game::instance.Get()) game->ResetLevelSpeed();
    if (CharacterMotor* motor = PlayerMotor()) motor->ToggleGravity(true);
    Log::Info("Dialogue ends: ", gameObject()->name);
    gameObject()->SetActive(false);
}

void DialogueSystem::TapToSkip() {
    if (_finishRequiresInput) return;
    // Whole-number division: a line of 31 letters takes taps once 10 are visible, and earlier ones
    // are ignored.
    if (_visibleCharacterCount >= TextCharacterCount() / 3) DialogueFinished();
}

void DialogueSystem::EndUsingInput() {
    // Marks the line as fully shown first, so that DialogueFinished moves on at once even in the
    // middle of a reveal. One gesture leaves one line; the dialogue ends only if it was the last.
    _visibleCharacterCount = TextCharacterCount();
    DialogueFinished();
}

}  // namespace game
