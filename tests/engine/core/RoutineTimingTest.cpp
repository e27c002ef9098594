/*
 * Checks at which frame a coroutine routine or a delayed call goes on, for waits in game time,
 * real time and frames, and what stops one that is still pending. A behaviour notes a label and
 * the current frame number as its steps run; the tests advance the world with Frames and look the
 * labels up afterwards. The fixture leaves the world at frame 1, and the expected numbers count
 * from there.
 */
#include <functional>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

using namespace engine;

namespace {

// Records the frame at which each step of its routines and delayed calls happens.
class Timer : public Behaviour {
public:
    // Invoke finds its target by name, so Ring has to be listed here; a name it cannot find is
    // reported in the log.
    static void Describe(Schema<Timer>& s) { s.Method("Ring", &Timer::Ring); }
    std::vector<std::pair<std::string, long>> marks;
    void Mark(const std::string& what) { marks.emplace_back(what, Time::frameCount); }
    void Ring() { Mark("ring"); }

    Routine Seconds(double t) {
        Mark("start");
        co_await Wait::Seconds(t);
        Mark("seconds");
    }
    Routine RealSeconds(double t) {
        co_await Wait::RealSeconds(t);
        Mark("real");
    }
    Routine NextFrames() {
        co_await Wait::NextFrame();
        Mark("next1");
        co_await Wait::NextFrame();
        Mark("next2");
    }
    Routine Inner() {
        co_await Wait::NextFrame();
        Mark("inner");
    }
    Routine Outer() {
        co_await Inner();
        Mark("outer");
    }
    // Gives the frame of the first mark with this label, or −1 if that step has not run. Old marks
    // have to be cleared before a label is used again, or the earlier frame would be found.
    long FrameOf(const std::string& what) const {
        for (const auto& [w, f] : marks)
            if (w == what) return f;
        return -1;
    }
};
REGISTER_BEHAVIOUR(Timer);

class RoutineTimingTest : public coretest::WorldTest {
protected:
    Timer* timer = nullptr;
    void SetUp() override {
        WorldTest::SetUp();
        timer = GameObject::Create("timer")->AddComponent<Timer>();
        Frames(1);  // frame 1: started
    }
};

TEST_F(RoutineTimingTest, WaitsAndDelayedCallsCountGameTimeUnderEveryTimeScale) {
    // Started in frame 1 after its time (1/60 s); 0.5 s later is 30 frames at scale 1 and 300 at 0.1.
    struct Row {
        float scale;
        long seconds;  // frame the routine resumes, −1: never within the run
        long ring;     // frame the delayed call runs
    } rows[] = {{1.0f, 31, 31}, {0.1f, 301, 301}, {0.0f, -1, -1}};
    for (const auto& r : rows) {
        // A new timer in a new world for the row: no marks yet and the count at frame 1 again, so
        // the rows' frame numbers share one starting point.
        SetUp();
        Time::timeScale = r.scale;
        timer->StartRoutine(timer->Seconds(0.5));
        timer->Invoke("Ring", 0.5f);
        timer->StartRoutine(timer->RealSeconds(0.5));
        // Long enough for the slowest row, which resumes at frame 301, so −1 at scale 0 is not
        // just a run cut short.
        Frames(400);
        EXPECT_EQ(timer->FrameOf("start"), 1) << "a routine runs to its first wait at once";
        EXPECT_EQ(timer->FrameOf("seconds"), r.seconds) << "scale " << r.scale;
        EXPECT_EQ(timer->FrameOf("ring"), r.ring) << "scale " << r.scale;
        EXPECT_EQ(timer->FrameOf("real"), 31) << "real seconds ignore the scale " << r.scale;
    }
}

TEST_F(RoutineTimingTest, NextFrameAndNestedRoutines) {
    timer->StartRoutine(timer->NextFrames());
    timer->StartRoutine(timer->Outer());
    Frames(3);
    EXPECT_EQ(timer->FrameOf("next1"), 2);
    EXPECT_EQ(timer->FrameOf("next2"), 3);
    EXPECT_EQ(timer->FrameOf("inner"), 2);
    EXPECT_EQ(timer->FrameOf("outer"), 2) << "the awaiting routine goes on as soon as the inner one ends";
}

TEST_F(RoutineTimingTest, StoppingRules) {
    // Stopped by handle, by deactivation; not by disabling; delayed calls survive deactivation.
    auto handle = timer->StartRoutine(timer->Seconds(0.1));
    // The wait of 0.1 s is 6 frames, so the 10 frames run next would reach the mark if the routine
    // were still alive.
    timer->StopRoutine(handle);
    Frames(10);
    EXPECT_EQ(timer->FrameOf("seconds"), -1);

    timer->marks.clear();
    timer->StartRoutine(timer->Seconds(0.1));
    timer->SetEnabled(false);
    Frames(10);
    EXPECT_NE(timer->FrameOf("seconds"), -1) << "disabling a behaviour keeps its routines";
    timer->SetEnabled(true);

    timer->marks.clear();
    timer->StartRoutine(timer->Seconds(0.1));
    timer->Invoke("Ring", 0.1f);
    timer->gameObject()->SetActive(false);
    Frames(10);
    EXPECT_EQ(timer->FrameOf("seconds"), -1) << "deactivation stops routines";
    EXPECT_NE(timer->FrameOf("ring"), -1) << "delayed calls die only with the behaviour";

    timer->gameObject()->SetActive(true);
    timer->marks.clear();
    timer->Invoke("Ring", 0.1f);
    EXPECT_TRUE(timer->IsInvoking("Ring"));
    timer->CancelInvoke("Ring");
    EXPECT_FALSE(timer->IsInvoking("Ring"));
    timer->Invoke("NoSuchMethod", 0.0f);
    EXPECT_TRUE(Log::Contains("NoSuchMethod"));
    // The object ends with the frame, not at once, so the behaviour can still take the Invoke that
    // follows.
    Destroy(timer->gameObject());
    timer->Invoke("Ring", 0.0f);
    Frames(2);  // the call dies with the behaviour: nothing runs on freed memory
}

}  // namespace
