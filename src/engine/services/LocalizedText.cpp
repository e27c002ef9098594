#include "engine/services/LocalizedText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/services/Localization.h"

namespace engine {

namespace {
// Every label that exists, made or not yet woken, for KeepRoomForTexts. Never destroyed: labels
// still alive in the world at exit take themselves off it.
std::vector<LocalizedText*>& AllLabels() {
    static auto* labels = new std::vector<LocalizedText*>();
    return *labels;
}
}  // namespace

LocalizedText::LocalizedText() {
    ReceiveFrameCalls(false, false, false);
    AllLabels().push_back(this);
}

LocalizedText::~LocalizedText() { std::erase(AllLabels(), this); }

void LocalizedText::KeepRoomForTexts() {
    AllLabels().reserve(2 * AllLabels().size() + 16);  // labels that effects or pop-ups bring
    const Localization& tables = Localization::Get();
    if (!tables.initialized()) return;
    for (LocalizedText* label : AllLabels()) {
        // Only entries there: a missing one is warned about when a label shows it, not here.
        if (label->_key.empty() || !tables.HasString(label->_key)) continue;
        Text* text = label->text ? label->text.Get() : label->gameObject() ? label->gameObject()->GetComponent<Text>() : nullptr;
        if (text) text->KeepRoom(tables.StringFor(label->_key).size());
    }
}

void LocalizedText::Describe(Schema<LocalizedText>& s) {
    s.Field("key", &LocalizedText::_key);
    s.Field("text", &LocalizedText::text);
    s.Method("SetKey", &LocalizedText::SetKey);
    s.Method("Refresh", &LocalizedText::Refresh);
}
REGISTER_COMPONENT(LocalizedText);

void LocalizedText::Awake() {
    if (!text) text = GetComponent<Text>();
    if (!text) Log::Warning("LocalizedText on '" + gameObject()->name + "' has no Text to write to.");
}

void LocalizedText::OnEnable() {
    // A plain pointer fits the listener without the heap; it is safe because the listener never
    // outlives this behaviour: the world disables every behaviour it destroys, and OnDisable takes
    // the listener off.
    _token = Localization::Get().selectedLocaleChanged.Add([this](const Locale&) { Refresh(); });
    Refresh();
}

void LocalizedText::OnDisable() {
    Localization::Get().selectedLocaleChanged.Remove(_token);
    _token = 0;
}

void LocalizedText::SetKey(const std::string& key) {
    _key = key;
    Refresh();
}

void LocalizedText::Refresh() {
    if (!text || _key.empty() || !Localization::Get().initialized()) return;
    text->SetText(Localization::Get().StringFor(_key));
}

}  // namespace engine
