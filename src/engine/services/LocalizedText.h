#pragma once
// Shows a string-table entry in a text label and shows it again whenever the locale changes.
// Scene data: {"type": "LocalizedText", "fields": {"key": "menu.play"}} beside a Text.
// Until the tables are loaded the label keeps the text the scene gave it.
#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/ui/Text.h"

namespace engine {

class LocalizedText : public Behaviour {
public:
    LocalizedText();
    ~LocalizedText() override;
    static void Describe(Schema<LocalizedText>& s);

    Ref<Text> text;  // defaults to the Text on the same object

    const std::string& key() const { return _key; }
    void SetKey(const std::string& key);
    // Writes the selected locale's entry into the label.
    void Refresh();
    // Gives every label's text room for its entry in the selected locale, so that a label first
    // shown in play (a tutorial's hint) is written without the heap.
    static void KeepRoomForTexts();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::string _key;
    std::uint64_t _token = 0;
};

}  // namespace engine
