#include "run/StoredLanguage.h"

#include "engine/prefs/SettingsStore.h"
#include "engine/services/Localization.h"
#include "run/ProgressKeys.h"

namespace game {

using namespace engine;

void StoredLanguage::Apply() {
    if (!SettingsStore::HasKey(ProgressKeys::Language)) return;
    Localization& l10n = Localization::Get();
    if (!l10n.initialized()) {
        // The tables come in at the start of a frame; the stored choice is applied then (and again
        // should they be read again: it is the same choice).
        l10n.initializationCompleted.Add([] { Apply(); });
        return;
    }
    const int index = SettingsStore::GetInt(ProgressKeys::Language);
    if (index >= 0 && index < static_cast<int>(l10n.availableLocales().size()) && index != l10n.selectedIndex())
        l10n.SetSelectedLocale(index);
}

}  // namespace game
