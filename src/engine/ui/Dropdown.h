#pragma once
// A drop-down list: entries (text), the selected entry, a value-changed notification. A click
// opens the list over everything else in the canvas; picking an entry selects it and closes the
// list, a click beside it closes it unchanged.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/EventBinding.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class Dropdown : public Selectable {
public:
    static void Describe(Schema<Dropdown>& s);

    Ref<Text> captionText;  // shows the selected entry
    float itemHeight = 90.0f;
    float itemFontSize = 40.0f;
    Color listColor{0.12f, 0.14f, 0.2f, 0.96f};
    Color itemColor{0.22f, 0.26f, 0.36f, 1.0f};
    Color itemTextColor = Color::White();
    Event<int> onValueChanged;
    std::vector<EventBinding> valueChangedBindings;

    const std::vector<std::string>& options() const { return _options; }
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& entries);
    int value() const { return _value; }
    // Clamped to the entries; notifies when the selection changes.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    void RefreshShownValue();

    void Show();
    void Hide();
    bool isExpanded() const { return static_cast<bool>(_list); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPointerClick(const PointerEventData& e) override;

private:
    void Set(int index, bool notify);
    std::vector<std::string> _options;
    int _value = 0;
    Ref<GameObject> _list;  // the open list (with the blocker behind it)
};

}  // namespace engine
