#pragma once
// A slider: a value between minValue and maxValue (optionally whole numbers), shown by a fill
// rectangle and a handle, set by pressing and dragging the pointer along it.
//
// Subclasses (the steering slider) override the pointer calls, Start and Awake; an override calls
// the Slider's own first, so its handling (value from the pointer, pressed state) is done when the
// subclass's code runs.
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/EventBinding.h"
#include "engine/ui/Selectable.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
public:
    static void Describe(Schema<Slider>& s);

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    Event<float> onValueChanged;
    std::vector<EventBinding> valueChangedBindings;

    float value() const { return _value; }
    // Clamps (and rounds for whole numbers); notifies when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);
    float minValue() const { return _minValue; }
    float maxValue() const { return _maxValue; }
    bool wholeNumbers() const { return _wholeNumbers; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool v);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

    // Moves the fill and the handle to the value.
    void UpdateVisuals();

protected:
    // The value a screen point stands for (along the handle's or the fill's area, else the slider).
    float ValueAtScreenPoint(vec2 screenPoint, bool& ok) const;
    float _minValue = 0.0f;
    float _maxValue = 1.0f;
    bool _wholeNumbers = false;
    float _value = 0.0f;

private:
    float Clamped(float v) const;
    void Set(float v, bool notify);
};

}  // namespace engine
