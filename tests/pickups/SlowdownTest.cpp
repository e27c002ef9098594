// Tutorial slowdown zones, their prompts and the landing text, in the pickups fixture level.
#include <gtest/gtest.h>

#include "character/SwipeControls.h"
#include "character/TrickFlight.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "pickups/LandingTutorialTextSpawn.h"
#include "pickups/PickupScenario.h"
#include "pickups/Slowdown.h"
#include "pickups/TutorialPrompt.h"
#include "run/PauseManager.h"

using namespace engine;
using game::Game;
using game::Slowdown;
using game::TutorialPrompt;

namespace {

// Stands in for the rider's trick controller until tricks report their flight themselves.
class FlightFlag : public Behaviour, public game::TrickFlight {
public:
    static void Describe(Schema<FlightFlag>&) {}
    // Starts as a flight still under way; the test flips it to end the flight at a chosen frame.
    bool ended = false;
    bool HasTrickFlightEnded() const override { return ended; }
};
REGISTER_BEHAVIOUR(FlightFlag);

class SlowdownScenario : public pickuptest::PickupScenario {
protected:
    void SetUp() override {
        PickupScenario::SetUp();
        StartPickups(2);
        // The zone tests compare speeds exactly, and their 2 and 10 both follow from this starting
        // value.
        ASSERT_EQ(Game::instance->OriginalSpeed, 10.0f);
    }
    static float Speed() { return Game::instance->levelMover->baseLevelMoveStep; }
    static std::string Snapshot() {
        // Asks for the snapshot the mixer is heading for, so a change can be checked at once
        // without waiting for a blend.
        const auto* s = AudioService::mixer()->targetSnapshot();
        return s ? s->name() : "";
    }

    struct Zone {
        GameObject* object;
        Slowdown* slowdown;
        TutorialPrompt* prompt;
        GameObject* visuals;
        GameObject* image;
    };
    // A dormant zone and its prompt, as a tutorial level holds them.
    static Zone MakeZone() {
        Zone z{};
        // The prompt is active from the start while the zone stays off, so a test chooses which of
        // them acts first. Activation starts the slowdown, so the zone's prompt and times have to
        // be set before it.
        GameObject* promptObject = GameObject::Create("Prompt");
        z.prompt = promptObject->AddComponent<TutorialPrompt>();
        z.visuals = GameObject::Create("Visuals", promptObject->transform());
        z.image = GameObject::Create("MovementImage", promptObject->transform());
        z.image->SetActive(false);
        z.prompt->_visuals = z.visuals;
        z.prompt->_movementImage = z.image;
        z.object = GameObject::Create("Zone");
        z.object->SetActive(false);
        z.slowdown = z.object->AddComponent<Slowdown>();
        z.slowdown->_tutorialPrompt = z.prompt;
        return z;
    }
    void Drag() {
        // Leaves the pointer held down 130 units to the right of where it was pressed, so the drag
        // goes on until the test calls Release.
        Press({270, 300});
        Move({400, 300});
    }
};

TEST_F(SlowdownScenario, AZoneSlowsToAFifthMufflesTheMusicAndLetsGoAfterItsTimeOnce) {
    Zone z = MakeZone();
    Frames(1);
    EXPECT_FALSE(z.visuals->activeSelf()) << "the prompt hides its frame on its first frame";
    // The slowdown takes hold inside this call: the checks that follow run before another frame is
    // played.
    z.object->SetActive(true);
    EXPECT_EQ(Speed(), 2.0f) << "10 x 0.2";
    EXPECT_EQ(Snapshot(), "LowPass");
    EXPECT_TRUE(z.visuals->activeSelf());
    EXPECT_TRUE(z.image->activeSelf());
    // 59 frames are just under one second and 61 just over it, which brackets the zone's default
    // time from both sides.
    Frames(59);
    EXPECT_EQ(Speed(), 2.0f);
    Frames(2);
    EXPECT_EQ(Speed(), 10.0f) << "the speed comes back after _slowDownTime";
    EXPECT_EQ(Snapshot(), "Neutral");
    EXPECT_FALSE(z.visuals->activeSelf());
    EXPECT_FALSE(z.image->activeSelf());
    EXPECT_EQ(z.object->GetComponent<Slowdown>(), nullptr) << "the behaviour is gone, its object stays";

    z.object->SetActive(false);
    // Switching the object on was what started the slowdown before. With the behaviour removed,
    // the same step must change nothing.
    z.object->SetActive(true);
    Frames(1);
    EXPECT_EQ(Speed(), 10.0f) << "a spent zone slows nothing";
    EXPECT_FALSE(z.image->activeSelf());
}

TEST_F(SlowdownScenario, ADragEndsTheSlowdownOnlyAfterTheFirstHalfSecond) {
    Zone z = MakeZone();
    // Long enough that the time can't run out here, so an early end must come from the drag.
    z.slowdown->_slowDownTime = 5.0f;
    Frames(1);
    z.object->SetActive(true);
    Drag();
    ASSERT_TRUE(game::SwipeControls::isDragging);
    // 20 frames are 0.33 s, inside the locked half second. With 12 more it is 0.53 s, and the drag
    // that was never released is accepted.
    Frames(20);
    EXPECT_EQ(Speed(), 2.0f) << "a drag in the first half second is ignored";
    EXPECT_NE(z.object->GetComponent<Slowdown>(), nullptr);
    Frames(12);
    EXPECT_EQ(Speed(), 10.0f) << "the held drag ends it once exit is allowed";
    EXPECT_EQ(z.object->GetComponent<Slowdown>(), nullptr);
    Release({400, 300});
}

TEST_F(SlowdownScenario, OnlyADragEndsAZoneEarlyAndAPauseFreezesItsTimers) {
    Zone z = MakeZone();
    z.slowdown->_inputToExit = game::InputChoices::SwipeUp;
    z.slowdown->_slowDownTime = 2.0f;
    Frames(1);
    z.object->SetActive(true);
    // 0.67 s, beyond the first half second, so the drag is ignored because of the zone's chosen
    // input and not because exit is still locked.
    Frames(40);
    Drag();
    Frames(10);
    EXPECT_EQ(Speed(), 2.0f) << "a zone that waits for another input ignores the drag";
    Release({400, 300});
    Game::instance->pauseManager->TogglePause();
    // Five seconds, more than the zone's whole 2 s. Without the paused time, 50 frames had passed
    // before and 110 have after the next 60, still short of 120; the last 20 go past it.
    Frames(300);
    EXPECT_EQ(Speed(), 2.0f) << "paused: the zone's time stands still";
    Game::instance->pauseManager->TogglePause();
    Frames(60);
    EXPECT_EQ(Speed(), 2.0f);
    Frames(20);
    EXPECT_EQ(Speed(), 10.0f);
}

TEST_F(SlowdownScenario, APromptStartedAfterItsZoneKeepsOnlyTheMovementPicture) {
    Zone z = MakeZone();
    // The zone turns on both frame and picture, then the prompt's own first frame hides the frame
    // again and leaves the picture alone.
    z.object->SetActive(true);  // the same frame the prompt is made: its first frame is still to come
    EXPECT_TRUE(z.visuals->activeSelf());
    Frames(1);
    EXPECT_FALSE(z.visuals->activeSelf());
    EXPECT_TRUE(z.image->activeSelf());
}

TEST_F(SlowdownScenario, TheLandingTextWaitsForTheEndOfATrickFlight) {
    auto* flight = player->gameObject()->AddComponent<FlightFlag>();
    player->SetTrick(flight);  // stands in for the trick controller, which hands itself in the same way
    GameObject* text = GameObject::Create("LandingText");
    text->SetActive(false);
    // Placed on the rider at the scene root, so the moving level doesn't carry it off and the
    // touch lasts through the frames below.
    GameObject* trigger = Spawn("LandingTrigger", Beside({0, 0, 0}));
    auto* spawn = trigger->GetComponent<game::LandingTutorialTextSpawn>();
    spawn->_objectToEnable = text;
    Frames(3);
    EXPECT_EQ(spawn->interactingMaster(), player) << "the rider touches it";
    EXPECT_FALSE(text->activeSelf()) << "touched before the flight has ended";
    // An early touch must not use the trigger up, or the text could not appear once the flight
    // ends.
    EXPECT_FALSE(spawn->isInteracted());
    flight->ended = true;
    Frames(1);
    EXPECT_TRUE(text->activeSelf()) << "the next touch after the flight reveals it";
    EXPECT_TRUE(spawn->isInteracted());
}

}  // namespace
