/*
 * Maps a value in a range to anchor positions of a fill and a handle, and maps pointer positions
 * back to values. Changes pass through Set, which clamps, moves the visuals and only then tells
 * the listeners. Pointer presses and drags go through ValueAtScreenPoint into the same path.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

// The numbers repeat the declaration order of SliderDirection, so the two must change together.
DESCRIBE_ENUM(engine::SliderDirection, {"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3});

namespace engine {

void Slider::Describe(Schema<Slider>& s) {
    s.Base<Selectable>();
    s.Field("fillRect", &Slider::fillRect);
    s.Field("handleRect", &Slider::handleRect);
    s.Field("direction", &Slider::direction);
    s.Field("minValue", &Slider::_minValue);
    s.Field("maxValue", &Slider::_maxValue);
    s.Field("wholeNumbers", &Slider::_wholeNumbers);
    s.Field("value", &Slider::_value);
    // The content name onValueChanged fills the bindings list, not the Event member of that name.
    s.Field("onValueChanged", &Slider::valueChangedBindings);
    s.Method("SetValue", &Slider::SetValue);
}
REGISTER_COMPONENT(Slider);

// The limits may be given in either order. Halves round to even under the default rounding mode,
// so 2.5 becomes 2.
float Slider::Clamped(float v) const {
    if (!std::isfinite(v)) v = _minValue;  // NaN from a broken computation must not stick
    const float lo = std::min(_minValue, _maxValue), hi = std::max(_minValue, _maxValue);
    v = std::clamp(v, lo, hi);
    if (_wholeNumbers) v = std::nearbyint(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    v = Clamped(v);
    // An unchanged value still moves the visuals, because a new limit shifts the handle even when
    // the value stays. Listeners are not called.
    if (v == _value) {
        UpdateVisuals();
        return;
    }
    _value = v;
    UpdateVisuals();
    if (!notify) return;
    MethodArg arg;
    arg.kind = MethodArg::Kind::Float;
    arg.f = v;
    InvokeBindings(valueChangedBindings, arg);
    onValueChanged.Invoke(v);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
    if (_maxValue == _minValue) return 0.0f;
    return std::clamp((_value - _minValue) / (_maxValue - _minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(_minValue + (_maxValue - _minValue) * std::clamp(t, 0.0f, 1.0f)); }

// Passing the current value through SetValue clamps it to the new range: a value of 2 with a new
// minimum of 3 becomes 3, and listeners hear of it.
void Slider::SetMinValue(float v) {
    _minValue = v;
    SetValue(_value);
}
void Slider::SetMaxValue(float v) {
    _maxValue = v;
    SetValue(_value);
}
void Slider::SetWholeNumbers(bool v) {
    _wholeNumbers = v;
    SetValue(_value);
}

void Slider::Awake() {
    Selectable::Awake();
    // Brings a value set by content into range without notifying.
    _value = Clamped(_value);
    ReportBrokenBindings(valueChangedBindings, "Slider", gameObject()->name, "onValueChanged");
}

void Slider::Start() { UpdateVisuals(); }

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

// Only the anchors along the sliding axis change. At t = 0.3 from right to left, the fill spans
// 0.7 to 1 and the handle sits at 0.7. Unchanged anchors are not set again, since setting them
// lays out the whole subtree.
void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    if (fillRect) {
        vec2 mn = fillRect->anchorMin(), mx = fillRect->anchorMax();
        mn[axis] = reversed ? 1.0f - t : 0.0f;
        mx[axis] = reversed ? 1.0f : t;
        if (mn != fillRect->anchorMin() || mx != fillRect->anchorMax()) fillRect->SetAnchors(mn, mx);
    }
    if (handleRect) {
        vec2 mn = handleRect->anchorMin(), mx = handleRect->anchorMax();
        mn[axis] = mx[axis] = reversed ? 1.0f - t : t;
        if (mn != handleRect->anchorMin() || mx != handleRect->anchorMax()) handleRect->SetAnchors(mn, mx);
    }
}

float Slider::ValueAtScreenPoint(vec2 screenPoint, bool& ok) const {
    // The handle moves inside its parent (the handle slide area); that area is the track.
    const RectTransform* area = nullptr;
    if (handleRect) area = dynamic_cast<const RectTransform*>(handleRect->parent());
    if (!area && fillRect) area = dynamic_cast<const RectTransform*>(fillRect->parent());
    if (!area) area = rectTransform();
    ok = false;
    vec2 local;
    if (!area || !area->ScreenPointToLocal(screenPoint, local)) return _value;
    const Rect r = area->rect();
    const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const float extent = vertical ? r.height : r.width;
    if (extent <= 0) return _value;
    // r.x is the left edge relative to the pivot. With a width of 200 and a centred pivot, local x
    // = 50 gives (50 + 100) / 200 = 0.75.
    float t = vertical ? (local.y - r.y) / r.height : (local.x - r.x) / r.width;
    t = std::clamp(t, 0.0f, 1.0f);
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1.0f - t;
    ok = true;
    return _minValue + (_maxValue - _minValue) * t;
}

// The base call sets _pressed, which OnDrag relies on. Interactability is tested again because the
// base returns nothing to say it refused.
void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) return;
    bool ok = false;
    const float v = ValueAtScreenPoint(e.position, ok);
    if (ok) SetValue(v);
}

// Without _pressed, a drag that did not begin with an accepted press here would move the value.
void Slider::OnDrag(const PointerEventData& e) {
    if (!IsInteractable() || !_pressed) return;
    bool ok = false;
    const float v = ValueAtScreenPoint(e.position, ok);
    if (ok) SetValue(v);
}

void Slider::OnPointerUp(const PointerEventData& e) { Selectable::OnPointerUp(e); }

}  // namespace engine
