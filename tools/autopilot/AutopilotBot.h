#pragma once
// The autopilot as the program's bot (app::Bot): registered with the app when this library is linked
// whole into the program, so the app never names the autopilot.
#include "app/Bot.h"
#include "autopilot/Autopilot.h"

namespace autopilot {

class AutopilotBot final : public app::Bot {
public:
    explicit AutopilotBot(const app::BotSettings& settings);
    void Attach(engine::MainLoopOptions& loop) override;

private:
    Autopilot _autopilot;
};

}  // namespace autopilot
