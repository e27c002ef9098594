#pragma once
// The comfort options beside the game's own: the steering slider on the left hand's side, reduced
// camera shake and flashes, larger text. Read from the settings store; the HUD and the camera rig
// follow `changed` so that a change in the options applies at once.
#include "engine/core/Event.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

namespace game {

class ComfortOptions {
public:
    static bool SliderOnLeft();
    static bool ReducedShake();
    static bool LargerText();
    // Scale of camera shakes and flashes: 1, or less with reduced shake.
    static float ShakeScale();
    // Scale of text: 1, or more with larger text.
    static float TextScale();

    // Scales every text under root from the scale applied before (`applied`, updated) to TextScale().
    static void ScaleTexts(engine::GameObject* root, float& applied);
    // Puts the steering slider on the left hand's side, or back where the HUD has it (`home`: the
    // slider's authored anchors, x of min and max; taken on the first call).
    static void PlaceSlider(engine::RectTransform* slider, float home[2]);

    // Tells the listeners to read the options again.
    static void Apply();
    static inline engine::Event<> changed;
};

}  // namespace game
