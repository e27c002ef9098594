#include "presentation/SafeAreaPanel.h"

#include "engine/core/Reflection.h"
#include "engine/ui/RectTransform.h"
#include "presentation/SafeAreaDetection.h"

namespace game {

using namespace engine;

void SafeAreaPanel::Describe(Schema<SafeAreaPanel>&) {}
REGISTER_BEHAVIOUR(SafeAreaPanel);

void SafeAreaPanel::OnEnable() {
    // A plain pointer fits the listener without the heap; it is safe because the listener never
    // outlives the panel (taken off in OnDisable and, at the latest, as the panel dies).
    _token = SafeAreaDetection::onSafeAreaChanged.Add([this](Rect area) { RefreshPanel(area); });
    _subscribed = true;
}

SafeAreaPanel::~SafeAreaPanel() {
    if (_subscribed) SafeAreaDetection::onSafeAreaChanged.Remove(_token);
}

void SafeAreaPanel::OnDisable() {
    if (_subscribed) SafeAreaDetection::onSafeAreaChanged.Remove(_token);
    _subscribed = false;
}

void SafeAreaPanel::Start() {
    _panelRect = dynamic_cast<RectTransform*>(transform());
    RefreshPanel(Screen::safeArea());
}

void SafeAreaPanel::RefreshPanel(Rect safeArea) {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (!(w > 0.0f) || !(h > 0.0f)) return;  // no screen yet: keep the last anchors
    _anchorMin = vec2(safeArea.x / w, safeArea.y / h);
    _anchorMax = vec2((safeArea.x + safeArea.width) / w, (safeArea.y + safeArea.height) / h);
    if (!_panelRect) _panelRect = dynamic_cast<RectTransform*>(transform());
    if (_panelRect) _panelRect->SetAnchors(_anchorMin, _anchorMax);
}

}  // namespace game
