/*
 * Connects the save library to the engine, which supplies the data folder, log, settings store and
 * key file behind the library's host interface. Install attaches one static host and adds a system
 * that pumps the store at the start of each frame. Shutdown undoes the pumping after it has waited
 * for running writes. The service registration at the end gives both to the engine as start and
 * stop.
 */
#include "savelib/engine/EngineSaveHost.h"

#include "engine/core/Application.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/System.h"
#include "engine/core/World.h"
#include "engine/prefs/SettingsStore.h"
#include "savelib/KeySettings.h"
#include "savelib/Quillvault.h"

namespace savelib_engine {

namespace {

// Holds no state of its own and passes each call to the engine's settings store, so one shared
// instance is enough.
class EngineSettings : public savelib::SettingsPort {
public:
    bool HasKey(const std::string& key) const override { return engine::SettingsStore::HasKey(key); }
    int GetInt(const std::string& key, int defaultValue) const override { return engine::SettingsStore::GetInt(key, defaultValue); }
    void SetInt(const std::string& key, int value) override { engine::SettingsStore::SetInt(key, value); }
    std::string GetString(const std::string& key, const std::string& defaultValue) const override {
        return engine::SettingsStore::GetString(key, defaultValue);
    }
    void SetString(const std::string& key, const std::string& value) override { engine::SettingsStore::SetString(key, value); }
    // The store writes atomically and syncs to the disk before returning.
    bool Flush() override { return engine::SettingsStore::Save(); }
};

// Completions of asynchronous writes and every state change after them happen on the main thread.
class Pump : public engine::System {
public:
    void BeginFrame() override { savelib::Quillvault::Pump(); }
};

// Static objects, because the store and the world are given the addresses of the host and the pump
// and use them long after Install returns.
EngineSaveHost host;
EngineSettings settings;
Pump pump;

}  // namespace

std::string EngineSaveHost::DataFolder() const { return engine::Application::persistentDataPath(); }

void EngineSaveHost::Log(savelib::LogLevel level, std::string_view line) {
    const std::string text(line);
    // A level outside these three writes nothing.
    switch (level) {
        case savelib::LogLevel::Info: engine::Log::Info(text); break;
        case savelib::LogLevel::Warning: engine::Log::Warning(text); break;
        case savelib::LogLevel::Error: engine::Log::Error(text); break;
    }
}

savelib::SettingsPort& EngineSaveHost::Settings() { return settings; }

// Reads the key file anew on each call. When it cannot be loaded, the error is logged and a
// default-made pair is returned, so a caller cannot tell the failure from the return type alone.
savelib::AESKIVPair EngineSaveHost::DefaultKeyIv() const {
    std::string error;
    if (auto pair = savelib::KeySettings::Load(engine::Assets::FullPath("savelib-keys.json"), &error)) return *pair;
    engine::Log::Error("The save library has no usable default key (content/savelib-keys.json: " + error + ").");
    return {};
}

void EngineSaveHost::OnBadSaveFile(const savelib::BadSaveFile& report) {
    // The game's own progress lives in the settings store; a refused save file only leaves the
    // example's scores at their defaults, so the game carries on.
    engine::Log::Error("A save file was refused: " + report.path + " (" + report.detail + ").");
}

void EngineSaveHost::Install() {
    savelib::Quillvault::AttachHost(&host);
    engine::World::Get().AddSystem(&pump);
}

void EngineSaveHost::Shutdown() {
    // The wait comes before the pump is removed, because afterwards no frame would deliver a
    // completion through it.
    savelib::Quillvault::WaitForAsyncWrites();
    engine::World::Get().RemoveSystem(&pump);
}

REGISTER_SERVICE(savelib, "save library", 50, [](const engine::ServiceContext&) { EngineSaveHost::Install(); },
                 [] { EngineSaveHost::Shutdown(); });

}  // namespace savelib_engine
