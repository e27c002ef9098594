#include "presentation/LoadingScreenHelp.h"

#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/services/Localization.h"
#include "engine/ui/Text.h"

namespace game {

using namespace engine;

void LoadingScreenHelp::Describe(Schema<LoadingScreenHelp>& s) {
    s.Field("_previousToolTipID", &LoadingScreenHelp::_previousToolTipID);
    s.Field("_toolTipID", &LoadingScreenHelp::_toolTipID);
    s.Field("_toolTipText", &LoadingScreenHelp::_toolTipText);
    s.Field("_tips", &LoadingScreenHelp::_tips);
    s.Field("_timeTillTipChanges", &LoadingScreenHelp::_timeTillTipChanges);
}
REGISTER_BEHAVIOUR(LoadingScreenHelp);

// Every tip can come up, the last one included.
int LoadingScreenHelp::Draw() const { return _tips.empty() ? 0 : Random::Range(0, static_cast<int>(_tips.size())); }

void LoadingScreenHelp::Awake() {
    _previousToolTipID = _toolTipID;
    _toolTipID = Draw();
    _currentTime = _timeTillTipChanges;
    Show();
}

void LoadingScreenHelp::Update() {
    if (_currentTime > 0.0f) {
        _currentTime -= Time::deltaTime;
    } else if (_tips.size() > 1) {
        _previousToolTipID = _toolTipID;
        // Drawn until it differs, so a change of tip is a real change; two or more tips always end it.
        while (_toolTipID == _previousToolTipID) _toolTipID = Draw();
        _currentTime = _timeTillTipChanges;
    } else {
        _currentTime = _timeTillTipChanges;  // one tip stays shown
    }
    Show();
}

void LoadingScreenHelp::Show() {
    if (!_toolTipText || _tips.empty()) return;
    const std::string& key = _tips[static_cast<std::size_t>(_toolTipID) % _tips.size()];
    const Localization& l10n = Localization::Get();
    const std::string text = l10n.initialized() && l10n.HasString(key) ? l10n.GetString(key) : key;
    if (_toolTipText->text != text) _toolTipText->SetText(text);
}

}  // namespace game
