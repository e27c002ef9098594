/*
 * Searches the enabled controls for the steering slider, climbs to the root above it and collects
 * the named panels below that root. The queries answer from these stored references and do not
 * search, so Refresh has to run before them. Without a live slider, the slider's queries give
 * false, zero or an empty point. Points are worked out from world rectangles at each call, so they
 * follow a layout that moves.
 */
#include "autopilot/HudView.h"

#include <algorithm>
#include <functional>
#include <string>

#include "character/CharacterMovementSlider.h"
#include "engine/core/Time.h"
#include "presentation/DialogueSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace autopilot {

using namespace engine;

namespace {

// Same order as the first four Panel values, because the index here is also the slot in _panels;
// Dialogue, slot 4, is found by its component instead.
const char* const kPanelNames[4] = {"StartPanel", "PausePanel", "GameOverPanel", "WinPanel"};
constexpr int kDialogue = static_cast<int>(Panel::Dialogue);

// The rectangle the handle slides in: the track, in screen pixels.
const RectTransform* TrackOf(const Slider& slider) {
    if (slider.handleRect)
        if (auto* area = dynamic_cast<const RectTransform*>(slider.handleRect->parent())) return area;
    if (slider.fillRect)
        if (auto* area = dynamic_cast<const RectTransform*>(slider.fillRect->parent())) return area;
    return slider.rectTransform();
}

}  // namespace

void HudView::Refresh() {
    if (_slider) return;
    // Searching walks every control; while there is no slider (a scene without a HUD) do it rarely.
    if (Time::frameCount < _nextSearchFrame) return;
    // A search that fails at frame 100 is not repeated before frame 130; a slider found at 100 and
    // lost at 110 waits as long.
    _nextSearchFrame = Time::frameCount + 30;
    for (Selectable* s : Selectable::AllEnabled())
        if (auto* steering = dynamic_cast<game::CharacterMovementSlider*>(s)) {
            _slider = steering;
            break;
        }
    if (!_slider) return;
    Transform* root = _slider->transform();
    while (root->parent()) root = root->parent();
    FindPanels(root);
}

void HudView::FindPanels(Transform* root) {
    // Emptied first because the search below fills only empty slots: a reference left from an
    // earlier slider would keep its place.
    for (auto& p : _panels) p.Reset();
    std::function<void(Transform*)> visit = [&](Transform* t) {
        for (int i = 0; i < 4; ++i)
            if (!_panels[i] && t->gameObject()->name == kPanelNames[i]) _panels[i] = t->gameObject();
        for (Transform* child : t->children()) visit(child);
    };
    visit(root);
    for (GameObject* go : AllLiveObjects())
        if (!go->isPrototype() && go->GetComponent<game::DialogueSystem>()) {
            _panels[kDialogue] = go;
            break;
        }
}

bool HudView::hasSlider() const { return static_cast<bool>(_slider); }

bool HudView::sliderUsable() const {
    const Slider* s = _slider.Get();
    if (!s || !s->IsInteractable()) return false;
    return s->direction == SliderDirection::LeftToRight || s->direction == SliderDirection::RightToLeft;
}

bool HudView::PanelShown(Panel panel) const {
    const GameObject* go = _panels[static_cast<int>(panel)].Get();
    return go && go->activeInHierarchy();
}

std::optional<vec2> HudView::DialogueTapPoint() const {
    if (!PanelShown(Panel::Dialogue)) return std::nullopt;
    const auto* rect = dynamic_cast<const RectTransform*>(_panels[kDialogue]->transform());
    if (!rect) return std::nullopt;
    const Rect r = rect->worldRect();
    return vec2(r.x + 0.5f * r.width, r.y + 0.5f * r.height);
}

float HudView::sliderValue() const { return _slider ? _slider->value() : 0.0f; }

std::optional<vec2> HudView::PointForValue(float value) const {
    if (!sliderUsable()) return std::nullopt;
    const Slider& s = *_slider;
    const RectTransform* track = TrackOf(s);
    if (!track) return std::nullopt;
    const Rect r = track->worldRect();
    // Equal limits would divide by zero in the next step.
    if (r.width <= 0.0f || s.maxValue() == s.minValue()) return std::nullopt;
    // With limits -1 and 1, value 0.5 gives t = 0.75: on a track 400 pixels wide starting at x =
    // 100, that is x = 400. Right to left, t becomes 0.25 and x 200. Values beyond the limits land
    // on the track's ends.
    float t = std::clamp((value - s.minValue()) / (s.maxValue() - s.minValue()), 0.0f, 1.0f);
    if (s.direction == SliderDirection::RightToLeft) t = 1.0f - t;
    return vec2(r.x + t * r.width, r.y + 0.5f * r.height);
}

std::optional<vec2> HudView::HandlePoint() const {
    if (!sliderUsable()) return std::nullopt;
    // A handle without area has no useful centre, so the track's point for the current value
    // stands in.
    if (const RectTransform* handle = _slider->handleRect.Get()) {
        const Rect r = handle->worldRect();
        if (r.width > 0.0f && r.height > 0.0f) return vec2(r.x + 0.5f * r.width, r.y + 0.5f * r.height);
    }
    return PointForValue(_slider->value());
}

float HudView::trackPixels() const {
    if (!sliderUsable()) return 0.0f;
    const RectTransform* track = TrackOf(*_slider);
    return track ? track->worldRect().width : 0.0f;
}

}  // namespace autopilot
