#include "engine/services/LocalizedText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/services/Localization.h"

namespace engine {

LocalizedText::LocalizedText() { ReceiveFrameCalls(false, false, false); }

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
    Ref<LocalizedText> self(this);
    _token = Localization::Get().selectedLocaleChanged.Add([self](const Locale&) {
        if (self) self->Refresh();
    });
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
    text->text = Localization::Get().GetString(_key);
}

}  // namespace engine
