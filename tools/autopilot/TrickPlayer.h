#pragma once
// How the bot plays the trick mini-games: it looks at the segment on the screen and answers with
// the finger — taps the shown button as fast as a quick thumb can, taps the ordered buttons from the
// lowest number up, taps the rhythm button while it sits in the marker, swipes the way the real
// arrow points, and taps the landing buttons; it ends a flight with the finish button as soon as
// that shows, unless the ramp asked for a landing trick. Played badly (AutopilotSettings::badTricks) it taps
// out of order, taps the rhythm button off the marker, swipes the wrong way and leaves the mashing
// and landing buttons alone, so the penalty and failed-landing paths are reached in real runs.
#include <string>

#include "autopilot/Finger.h"

namespace game { class TrickSegment; }

namespace autopilot {

class TrickPlayer {
public:
    explicit TrickPlayer(bool badPlay) : _badPlay(badPlay) {}

    // Plays this frame if a trick segment is on the screen; false when none is (the finger is free).
    bool Step(long frame, Finger& finger);

    // The segment played last ("" before the first) and the taps and swipes made in all.
    const std::string& lastSegment() const { return _lastSegment; }
    long actions() const { return _actions; }

private:
    bool _badPlay;
    long _nextAction = 0;
    long _actions = 0;
    std::string _lastSegment;

    void Act(long frame, long wait);
    bool PlayMashing(game::TrickSegment& segment, Finger& finger, long frame);
    bool PlayLanding(game::TrickSegment& segment, Finger& finger, long frame);
    bool PlayOrdered(game::TrickSegment& segment, Finger& finger, long frame);
    bool PlayRhythm(game::TrickSegment& segment, Finger& finger, long frame);
    bool PlaySwipe(game::TrickSegment& segment, Finger& finger, long frame);
};

}  // namespace autopilot
