#include "run/GameStartUp.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/SettingsStore.h"
#include "run/ILevelCast.h"
#include "run/IRunSound.h"
#include "run/LoadingHandler.h"
#include "run/ProgressKeys.h"
#include "run/StoredLanguage.h"

namespace game {

using namespace engine;

void GameStartUp::Describe(Schema<GameStartUp>& s) { s.Field("_startupSound", &GameStartUp::_startupSound); }
REGISTER_BEHAVIOUR(GameStartUp);

void GameStartUp::Awake() {
    Application::targetFrameRate = 60;
    _loadingHandler = LoadingHandler::InScene(gameObject()->scene());
}

// The load waits for the first frame: a load requested while the engine is still activating this
// scene would be taken for a second request and replace the scene being activated.
void GameStartUp::Start() {
    if (!SettingsStore::HasKey(ProgressKeys::CurrentLevel)) SettingsStore::SetInt(ProgressKeys::CurrentLevel, 1);
    // The language chosen in an earlier session holds from the first text on.
    StoredLanguage::Apply();
    if (!_startupSound.empty())
        if (IRunSound* audio = ILevelCast::current ? ILevelCast::current->Sound() : nullptr) audio->PlaySFX(_startupSound);
    if (!_loadingHandler) {
        Log::Error("GameStartUp: the start-up scene has no LoadingHandler; nothing is loaded.");
        return;
    }
    _loadingHandler->LoadLevel(SettingsStore::GetInt(ProgressKeys::CurrentLevel));
}

}  // namespace game
