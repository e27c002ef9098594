#include "app/Bot.h"

namespace app {

namespace {
// Function-local: registrations run during static initialisation, in any order of files.
BotFactory& Factory() {
    static BotFactory factory = nullptr;
    return factory;
}
}  // namespace

void RegisterBotFactory(BotFactory factory) { Factory() = factory; }
BotFactory RegisteredBotFactory() { return Factory(); }

}  // namespace app
