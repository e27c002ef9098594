/*
 * Reads each switch from the settings store at every call, so a stored change counts from the next
 * call on. Apply stores nothing; the new setting must be in the store before it tells the
 * listeners.
 */
#include "presentation/ComfortOptions.h"

#include "engine/core/GameObject.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "run/ProgressKeys.h"

namespace game {

using engine::SettingsStore;

bool ComfortOptions::SliderOnLeft() { return SettingsStore::GetInt(ProgressKeys::SliderOnLeft) == 1; }
bool ComfortOptions::ReducedShake() { return SettingsStore::GetInt(ProgressKeys::ReducedShake) == 1; }
bool ComfortOptions::LargerText() { return SettingsStore::GetInt(ProgressKeys::LargerText) == 1; }
float ComfortOptions::ShakeScale() { return ReducedShake() ? 0.25f : 1.0f; }
float ComfortOptions::TextScale() { return LargerText() ? 1.25f : 1.0f; }

void ComfortOptions::Apply() { changed.Invoke(); }

void ComfortOptions::ScaleTexts(engine::GameObject* root, float& applied) {
    const float target = TextScale();
    // A scale of zero or less is refused because the loop divides by it.
    if (!root || target == applied || applied <= 0.0f) return;
    // From 1 to 1.25 a size of 20 becomes 25, and the way back multiplies by 1 / 1.25, giving 20
    // again.
    for (engine::Text* text : root->GetComponentsInChildren<engine::Text>(true)) text->fontSize *= target / applied;
    applied = target;
}

void ComfortOptions::PlaceSlider(engine::RectTransform* slider, float home[2]) {
    if (!slider) return;
    // A negative first value means the home anchors have not been taken yet. Later calls work from
    // them, so repeated calls do not shrink the slider further.
    if (home[0] < 0.0f) {
        home[0] = slider->anchorMin().x;
        home[1] = slider->anchorMax().x;
    }
    // The left two thirds: a left thumb reaches all of it, and the right stays free for swipes.
    const float right = SliderOnLeft() ? home[0] + (home[1] - home[0]) * 0.66f : home[1];
    slider->SetAnchors({home[0], slider->anchorMin().y}, {right, slider->anchorMax().y});
}

}  // namespace game
