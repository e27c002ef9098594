// Dialogue: the letter-by-letter reveal, portraits, the level's slow-down, taps and gestures, in
// the game fixture's level.
#include "run/GameScenario.h"

#include "character/CharacterMaster.h"
#include "character/CharacterMotor.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioService.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "presentation/DialogueInput.h"
#include "presentation/DialogueSystem.h"
#include "presentation/DialogueText.h"
#include "run/PauseManager.h"

using namespace engine;
using game::DialogueSystem;
using game::Game;

namespace {

class Dialogue : public gametest::GameScenario {
protected:
    DialogueSystem* dialogue = nullptr;
    // Two separate sprites, compared by pointer, tell the fallback picture from a real portrait.
    std::shared_ptr<Sprite> empty = std::make_shared<Sprite>();
    std::shared_ptr<Sprite> rider = std::make_shared<Sprite>();

    void SetUp() override {
        GameScenario::SetUp();
        StartLevel();
        Frames(2);
        // The expected speeds of 1 and 10 in the tests below rest on this value, so a different
        // level speed stops the test here.
        ASSERT_EQ(Game::instance->OriginalSpeed, 10.0f);
    }
    // An inactive dialogue panel with its text and portraits, as a level holds one.
    DialogueSystem* MakeSystem(bool portraits = true) {
        GameObject* panel = GameObject::Create("DialoguePanel");
        // Switched off before the component is added, so the dialogue cannot start until its texts
        // are in place and the panel is activated.
        panel->SetActive(false);
        auto* d = panel->AddComponent<DialogueSystem>();
        d->_dialogueText = GameObject::Create("Line", panel->transform())->AddComponent<Text>();
        if (portraits) {
            d->_characterPortrait1 = GameObject::Create("Left", panel->transform())->AddComponent<Image>();
            d->_characterPortrait2 = GameObject::Create("Right", panel->transform())->AddComponent<Image>();
        }
        d->emptySprite = empty;
        return d;
    }
    // Shows lines at once through the system's own entry point.
    void Show(DialogueSystem* d, std::vector<std::string> lines, std::vector<bool> instant = {}, bool requireInput = false,
              std::vector<bool> freeze = {}) {
        // Taken before the call because lines is moved inside it. The order in which arguments are
        // evaluated is not fixed, so size() there could read an already emptied vector.
        const std::size_t n = lines.size();
        d->AssignNewText(std::move(lines), DialogueSystem::Pictures(n, rider), {}, std::move(instant), {}, std::move(freeze),
                         requireInput, false);
        // Activating the panel is what starts the dialogue, so it has to come after the text is
        // assigned.
        d->gameObject()->SetActive(true);
    }
    // Reads the speed the level is moving at now, whereas OriginalSpeed keeps the value that is
    // restored afterwards.
    static float Speed() { return Game::instance->levelMover->baseLevelMoveStep; }
    static int Visible(DialogueSystem* d) { return d->_dialogueText->maxVisibleCharacters; }
    static bool Running(DialogueSystem* d) { return d->gameObject()->activeSelf(); }
};

TEST_F(Dialogue, LinesAreRevealedLetterByLetterThenStayForTheSentenceDelayWhileTheLevelCrawls) {
    DialogueSystem* d = MakeSystem();
    Show(d, {"Hello", "Go"});
    Frames(1);
    EXPECT_EQ(d->_dialogueText->text, "Hello");
    EXPECT_EQ(Speed(), 1.0f) << "a tenth of 10";
    EXPECT_EQ(AudioService::mixer()->targetSnapshot()->name(), "LowPass");
    EXPECT_EQ(d->_characterPortrait1->sprite, rider);
    EXPECT_EQ(d->_characterPortrait2->sprite, empty) << "a missing portrait shows the empty picture";
    EXPECT_EQ(Visible(d), 0);
    Frames(6);  // 0.1 s: two or three letters at 0.04 s each
    // A range, because 0.04 s is 2.4 frames and the letters do not fall on whole frames.
    EXPECT_GE(Visible(d), 2);
    EXPECT_LE(Visible(d), 3);
    Frames(12);
    EXPECT_EQ(Visible(d), 5);
    // The five letters take 0.2 s, so the two-second wait runs out near frame 135. The checks
    // stand at frames 129 and 141, on either side of it.
    Frames(110);
    EXPECT_EQ(d->_dialogueText->text, "Hello") << "the whole line stays for two seconds";
    Frames(12);
    EXPECT_EQ(d->_dialogueText->text, "Go");
    // "Go" needs 0.08 s for its letters plus the two seconds, about 125 frames, so 140 are enough
    // for it to end.
    Frames(140);
    EXPECT_FALSE(Running(d)) << "the dialogue ends by itself after the last line";
    EXPECT_EQ(Speed(), 10.0f);
}

TEST_F(Dialogue, ATypewriterOffLineShowsWholeAfterOneCharacterDelayAndAnEmptyLineAtOnce) {
    DialogueSystem* d = MakeSystem();
    Show(d, {"Whole line at once", ""}, {true, false});
    Frames(3);  // at most one _characterDelay
    // Compared with the text's own character count, so the check holds however the line is worded.
    EXPECT_EQ(Visible(d), d->_dialogueText->characterCount());
    // Brings the total to 118 frames, just short of two seconds; the 8 after it pass that mark and
    // reach the empty line.
    Frames(115);
    EXPECT_EQ(d->_currentDialogue, 0) << "the whole line waits the sentence delay";
    Frames(8);
    EXPECT_EQ(d->_dialogueText->text, "");
    EXPECT_EQ(d->_visibleCharacterCount, 0);
    EXPECT_EQ(d->_currentDialogue, 1) << "the empty line waits the sentence delay";
    // The empty line has no letters to reveal but keeps its full wait: still running after about
    // 113 frames, over after about 128.
    Frames(110);
    EXPECT_TRUE(Running(d));
    Frames(15);
    EXPECT_FALSE(Running(d));
}

TEST_F(Dialogue, WithoutBothPortraitControlsNoPortraitIsChanged) {
    DialogueSystem* d = MakeSystem(false);
    // One control is present and the other is unset. Both are needed before either is touched, so
    // this one keeps its null sprite although a picture was supplied.
    d->_characterPortrait1 = GameObject::Create("OnlyOne", d->gameObject()->transform())->AddComponent<Image>();
    Show(d, {"Hi"});
    Frames(2);
    EXPECT_EQ(d->_characterPortrait1->sprite, nullptr);
}

TEST_F(Dialogue, ATapCompletesARevealingLineAdvancesAWaitingOneAndIsIgnoredWhenInputMustEndIt) {
    DialogueSystem* d = MakeSystem();
    Show(d, {"Twelve chars", "Next"});
    Frames(2);
    // A third of twelve letters is four, and two frames reveal one at most, so this tap comes too
    // early to count.
    d->TapToSkip();
    Frames(1);
    EXPECT_LT(Visible(d), 12) << "before a third of the line a tap does nothing";
    // By now 19 frames have passed, enough for about seven letters: beyond the third, yet short of
    // the whole line.
    Frames(16);
    // Guards the next step: on a line already complete the tap would advance to "Next" instead of
    // completing this one.
    ASSERT_LT(Visible(d), 12);
    d->TapToSkip();
    Frames(4);
    EXPECT_EQ(Visible(d), 12) << "a tap during the reveal completes the line";
    EXPECT_EQ(d->_dialogueText->text, "Twelve chars");
    d->TapToSkip();
    Frames(1);
    EXPECT_EQ(d->_dialogueText->text, "Next") << "a tap on a complete line advances";
    d->EndUsingInput();
    d->EndUsingInput();
    // No frame has run since the calls, so EndUsingInput itself must switch the panel off.
    EXPECT_FALSE(Running(d));

    DialogueSystem* held = MakeSystem();
    Show(held, {"One"}, {}, true);
    // 3.3 s is well past the three letters and the two-second wait, so a dialogue that needs no
    // input would have closed by now.
    Frames(200);
    held->TapToSkip();
    Frames(2);
    EXPECT_TRUE(Running(held)) << "TapToSkip does nothing when the gesture must end it";
    EXPECT_EQ(Speed(), 1.0f) << "and the level stays slowed after the last line";
    held->EndUsingInput();
    EXPECT_FALSE(Running(held));
    EXPECT_EQ(Speed(), 10.0f);
}

TEST_F(Dialogue, TheSlowedSpeedIsRoundedHalfToEvenAndFreezingSwitchesGravityOff) {
    struct Case {
        float original;
        bool freeze;
        float slowed;
    };
    // Slowing takes a tenth, freezing a hundredth. 25 and 250 both give 2.5, which rounds to 2; 35
    // and 350 give 3.5, which rounds to 4. A frozen 10 gives 0.1 and so stops at 0.
    const Case cases[] = {{25, false, 2}, {35, false, 4}, {250, true, 2}, {350, true, 4}, {10, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.original) + (c.freeze ? " frozen" : ""));
        // Set before Show, because the slowed speed is worked out from it when the dialogue
        // starts.
        Game::instance->OriginalSpeed = c.original;
        DialogueSystem* d = MakeSystem();
        Show(d, {"Line"}, {}, false, {c.freeze});
        Frames(1);
        EXPECT_EQ(Speed(), c.slowed);
        Rigidbody* body = Game::instance->_player->Motor()->Body();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->useGravity, !c.freeze);
        d->EndUsingInput();
        EXPECT_TRUE(body->useGravity) << "gravity comes back when the dialogue ends";
        Frames(1);
    }
}

TEST_F(Dialogue, PerLineArraysOfTheWrongLengthAreReplacedAndABrokenDialogueEndsAtOnce) {
    DialogueSystem* d = MakeSystem();
    // The fields are written directly, without AssignNewText, so the wrong lengths are still there
    // when the panel is activated.
    d->_dialogue = {"a", "b", "c"};
    d->_typeWriterEffectDisabled = {true};
    d->_noSlowDown = {true, true, true, true};
    d->gameObject()->SetActive(true);
    Frames(1);
    // Both a too short and a too long array are replaced as a whole, and their true values are
    // lost. That is why the level still slows to 1 below although _noSlowDown was filled with
    // true.
    EXPECT_EQ(d->_typeWriterEffectDisabled, std::vector<bool>(3, false));
    EXPECT_EQ(d->_noSlowDown, std::vector<bool>(3, false));
    EXPECT_EQ(d->_dialogueImages.size(), 3u);
    EXPECT_EQ(Speed(), 1.0f);

    for (int broken = 0; broken < 2; ++broken) {
        // Empties the captured log, so the count below covers only this round.
        Log::ClearCapture();
        DialogueSystem* b = MakeSystem();
        // Round 0 has a text control but no lines; round 1 has a line but no text control.
        if (broken == 0) Show(b, {});
        else {
            b->_dialogueText = Ref<Text>();
            Show(b, {"text"});
        }
        Frames(3);
        EXPECT_FALSE(Running(b)) << "ends at once instead of stalling the level";
        int errors = 0;
        for (const auto& e : Log::Captured()) errors += e.level == LogLevel::Error;
        // Exactly one error over three frames: the fault is reported once and not again on each
        // update.
        EXPECT_EQ(errors, 1);
    }
}

TEST_F(Dialogue, TheContentHandsOverAndTheChosenGestureEndsIt) {
    DialogueSystem* d = MakeSystem();
    GameObject* content = GameObject::Create("IntroDialogue");
    // Kept inactive until its fields are filled, since activating it hands the lines over to the
    // dialogue system and opens the panel.
    content->SetActive(false);
    auto* text = content->AddComponent<game::DialogueText>();
    text->dialogueSystem = d;
    text->_dialogue = {"First", "Second"};
    text->_freezeInPlace = {true};  // one short: replaced by all false
    text->_finishRequiresInput = true;
    auto* input = content->AddComponent<game::DialogueInput>();
    input->_inputToEndDialogue = game::InputChoices::SwipeUp;
    content->SetActive(true);
    Frames(2);
    EXPECT_TRUE(Running(d));
    EXPECT_EQ(text->_freezeInPlace, std::vector<bool>(2, false));
    EXPECT_TRUE(content->activeSelf()) << "it keeps listening for the gesture";
    bool logged = false;
    for (const auto& e : Log::Captured()) logged |= e.text == "Finish Requires InputTrue";
    EXPECT_TRUE(logged);

    // Pausing freezes the reveal where it is.
    Frames(4);
    // Only about six frames have run, so "First" is still partly hidden and there is something
    // left to freeze.
    const int shown = Visible(d);
    Game::instance->pauseManager->TogglePause();
    // A whole second, in which the remaining letters would all have appeared if the reveal were
    // still running.
    Frames(60);
    EXPECT_EQ(Visible(d), shown);
    Game::instance->pauseManager->TogglePause();

    // A flick up during the first line ends only that line; the input object goes with it.
    Press({270, 300});
    // Screen y grows upwards, so going from 300 to 520 at the same x is a straight swipe up, the
    // gesture chosen above.
    Move({270, 520});
    Release({270, 520});
    Frames(1);
    EXPECT_EQ(d->_currentDialogue, 1);
    EXPECT_FALSE(content->activeSelf());
    EXPECT_TRUE(Running(d));
}

}  // namespace
