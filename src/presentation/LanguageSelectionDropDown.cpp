/*
 * Fills a dropdown with the available locales and keeps it in step with the stored choice.
 * OnEnable and Start both launch SetUp, which waits for the localisation service, rebuilds the
 * options and attaches the change listener once. From then on a pick runs LocaleSelected, which
 * switches the locale and stores the entry.
 */
#include "presentation/LanguageSelectionDropDown.h"

#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/services/Localization.h"
#include "engine/ui/Dropdown.h"
#include "run/ProgressKeys.h"

namespace game {

using namespace engine;

void LanguageSelectionDropDown::Describe(Schema<LanguageSelectionDropDown>& s) {
    s.Field("_languageSelectionDropDown", &LanguageSelectionDropDown::_languageSelectionDropDown);
    s.Method("LocaleSelected", &LanguageSelectionDropDown::LocaleSelected);
}
REGISTER_BEHAVIOUR(LanguageSelectionDropDown);

void LanguageSelectionDropDown::Awake() {
    if (!_languageSelectionDropDown) _languageSelectionDropDown = GetComponent<Dropdown>();
}

void LanguageSelectionDropDown::OnEnable() {
    StartRoutine(SetUp());
    if (!SettingsStore::HasKey(ProgressKeys::Language)) SettingsStore::SetInt(ProgressKeys::Language, 0);
    // Shows the stored entry without delay, since SetUp may still be waiting for the service.
    if (_languageSelectionDropDown) _languageSelectionDropDown->SetValueWithoutNotify(SettingsStore::GetInt(ProgressKeys::Language));
}

void LanguageSelectionDropDown::Start() { StartRoutine(SetUp()); }

Routine LanguageSelectionDropDown::SetUp() {
    co_await Wait::Until([] { return Localization::Get().initialized(); });
    if (!_languageSelectionDropDown) co_return;
    std::vector<std::string> names;
    for (const Locale& locale : Localization::Get().availableLocales()) names.push_back(locale.name);
    // Cleared first because SetUp runs more than once; otherwise each locale would be listed
    // again.
    _languageSelectionDropDown->ClearOptions();
    _languageSelectionDropDown->AddOptions(names);
    // Set after the options exist, and without notifying, so that showing the stored entry does
    // not count as a pick.
    _languageSelectionDropDown->SetValueWithoutNotify(SettingsStore::GetInt(ProgressKeys::Language));
    // One listener however often the set-up runs: each call of LocaleSelected gives the same result.
    if (!_listening) {
        // Nothing here removes the listener, so it holds a Ref it can test rather than a bare
        // pointer to this object.
        Ref<LanguageSelectionDropDown> self(this);
        _languageSelectionDropDown->onValueChanged.Add([self](int index) {
            if (self) self->LocaleSelected(index);
        });
        _listening = true;
    }
    co_await Wait::EndOfFrame();
}

void LanguageSelectionDropDown::LocaleSelected(int index) {
    Localization::Get().SetSelectedLocale(index);
    if (_languageSelectionDropDown) SettingsStore::SetInt(ProgressKeys::Language, _languageSelectionDropDown->value());
}

}  // namespace game
