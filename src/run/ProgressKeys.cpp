#include "run/ProgressKeys.h"

#include "engine/prefs/SettingsStore.h"

namespace game {

using engine::SettingsStore;

void ProgressKeys::ResetAll() {
    SettingsStore::DeleteAll();
    SettingsStore::SetInt(SFXOn, 1);
    SettingsStore::SetInt(MusicOn, 1);
    SettingsStore::SetInt(LegacySystem, 0);
    SettingsStore::SetFloat(MoveSensitivity, DefaultMoveSensitivity);
    SettingsStore::SetFloat(Coins, 0.0f);
    SettingsStore::SetInt(PlayerID, 0);
    SettingsStore::SetInt(Costume2, 0);
    // Everything else (costume 0's ownership, upgrade levels, comfort options, the language) is
    // gone with DeleteAll and reads as a missing key: the defaults of a fresh install.
}

}  // namespace game
