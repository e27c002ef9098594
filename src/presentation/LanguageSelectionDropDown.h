#pragma once
// The language choice: a dropdown of the localisation service's locales. The stored "Language"
// (the entry's position) is shown when the dropdown is enabled (the start-up scene makes it the service's locale at
// launch: StoredLanguage); picking an entry selects that locale and stores it.
#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace engine {
template <typename T> struct Schema;
class Dropdown;
}  // namespace engine

namespace game {

class LanguageSelectionDropDown : public engine::Behaviour {
public:
    static void Describe(engine::Schema<LanguageSelectionDropDown>& s);

    engine::Ref<engine::Dropdown> _languageSelectionDropDown;

    void LocaleSelected(int index);

    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    engine::Routine SetUp();
    bool _listening = false;
};

}  // namespace game
