#pragma once
// The save-slot library's host inside the game engine: the engine's data folder, log and settings
// store, and the default key and IV from content/savelib-keys.json (a setting shipped with the
// game's content, never logged). Bad save files are reported as error lines; the game goes on.
#include "savelib/Host.h"

namespace savelib_engine {

class EngineSaveHost : public savelib::Host {
public:
    std::string DataFolder() const override;
    void Log(savelib::LogLevel level, std::string_view line) override;
    savelib::SettingsPort& Settings() override;
    savelib::AESKIVPair DefaultKeyIv() const override;
    void OnBadSaveFile(const savelib::BadSaveFile& report) override;

    // Attaches the host to the store and pumps the store's completions every frame.
    static void Install();
    static void Shutdown();
};

}  // namespace savelib_engine
