#pragma once
// What the bot sees of the HUD: the steering slider (where its track and handle lie on the screen)
// and which of the named panels is showing. Found in the scene by the slider's type and by the
// panels' names under the slider's canvas, and looked up again whenever the scene replaced them.
// A level's dialogue panel (the object of its DialogueSystem) may sit on a canvas of its own.
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine { class Slider; }

namespace autopilot {

enum class Panel { Start, Pause, GameOver, Win, Dialogue };

class HudView {
public:
    // Finds the slider and panels when they are missing; cheap while they are alive.
    void Refresh();

    bool hasSlider() const;
    // The slider can take a finger now: alive, active, interactable and horizontal.
    bool sliderUsable() const;
    bool PanelShown(Panel panel) const;
    float sliderValue() const;

    // The screen point (pixels, origin bottom left) on the slider's track that stands for a value,
    // and the handle's centre; empty while the slider is unusable.
    std::optional<engine::vec2> PointForValue(float value) const;
    std::optional<engine::vec2> HandlePoint() const;
    // Screen pixels between the track's ends (0 while unusable).
    float trackPixels() const;
    // The middle of the dialogue panel, where a player taps to go on; empty while it is hidden.
    std::optional<engine::vec2> DialogueTapPoint() const;

private:
    engine::Ref<engine::Slider> _slider;
    engine::Ref<engine::GameObject> _panels[5];
    long _nextSearchFrame = 0;
    void FindPanels(engine::Transform* root);
};

}  // namespace autopilot
