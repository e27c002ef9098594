#pragma once
// The autopilot's settings. On the command line: `--autopilot-crash SECONDS` and
// `--autopilot-bad-tricks` (each implies `--autopilot`).
namespace autopilot {

struct AutopilotSettings {
    // Seconds of play, counted in game time from the tap that started the level, after which the bot
    // crashes on purpose: it steers into the hazards it sees, takes no coins and never jumps. It
    // can only crash into what lies on the slope: a level without hazards is ridden on.
    // Negative: never.
    float crashAfterSeconds = -1.0f;
    // Plays the trick mini-games badly: wrong taps and swipes where a mini-game has them, none where
    // it has not (the mashing and landing buttons are left alone, so landing tricks fail).
    bool badTricks = false;
};

}  // namespace autopilot
