#include "presentation/ComfortOptions.h"

#include "engine/prefs/SettingsStore.h"
#include "run/ProgressKeys.h"

namespace game {

using engine::SettingsStore;

bool ComfortOptions::SliderOnLeft() { return SettingsStore::GetInt(ProgressKeys::SliderOnLeft) == 1; }
bool ComfortOptions::ReducedShake() { return SettingsStore::GetInt(ProgressKeys::ReducedShake) == 1; }
bool ComfortOptions::LargerText() { return SettingsStore::GetInt(ProgressKeys::LargerText) == 1; }
float ComfortOptions::ShakeScale() { return ReducedShake() ? 0.25f : 1.0f; }
float ComfortOptions::TextScale() { return LargerText() ? 1.25f : 1.0f; }

void ComfortOptions::Apply() { changed.Invoke(); }

}  // namespace game
