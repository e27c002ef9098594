/*
 * Copies the app's bot settings into the autopilot's own and hands the app a factory that builds
 * the bot.
 */
#include "autopilot/AutopilotBot.h"

namespace autopilot {

namespace {
AutopilotSettings SettingsFrom(const app::BotSettings& settings) {
    AutopilotSettings s;
    s.crashAfterSeconds = settings.crashAfterSeconds;
    s.badTricks = settings.badTricks;
    return s;
}

std::unique_ptr<app::Bot> MakeAutopilotBot(const app::BotSettings& settings) { return std::make_unique<AutopilotBot>(settings); }

// The comma runs the registration during static initialisation; the constant's value, true,
// carries nothing.
const bool kAutopilotBotRegistered = (app::RegisterBotFactory(&MakeAutopilotBot), true);
}  // namespace

AutopilotBot::AutopilotBot(const app::BotSettings& settings) : _autopilot(SettingsFrom(settings)) {}

void AutopilotBot::Attach(engine::MainLoopOptions& loop) { _autopilot.Attach(loop); }

}  // namespace autopilot
