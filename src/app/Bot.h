#pragma once
// A player that the program can plug in for `--autopilot`. The app owns this interface and knows no
// bot's class: the program's parts register one maker (the autopilot in tools/ does, when it is
// linked into the final program), and a build without one warns that --autopilot does nothing.
#include <memory>

namespace engine {
struct MainLoopOptions;
}

namespace app {

struct BotSettings {
    // Seconds of play after which the bot crashes on purpose; negative: never.
    float crashAfterSeconds = -1.0f;
    // Plays the trick mini-games badly (wrong taps and swipes, none where there are none to get wrong).
    bool badTricks = false;
};

class Bot {
public:
    virtual ~Bot() = default;
    // Hooks the bot into the loop; the bot must outlive the loop's run.
    virtual void Attach(engine::MainLoopOptions& loop) = 0;
};

using BotFactory = std::unique_ptr<Bot> (*)(const BotSettings& settings);

// At most one maker: a later registration replaces the earlier one.
void RegisterBotFactory(BotFactory factory);
// The registered maker, or null.
BotFactory RegisteredBotFactory();

}  // namespace app
