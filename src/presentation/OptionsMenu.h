#pragma once
// The options screen: sound and music switches on the mixer's "SFX_Vol" and "Music_Vol", the legacy
// input switch, the steering-sensitivity slider with its one-decimal text, the comfort options and
// the data reset. Every value is kept in the settings store (keys in ProgressKeys).
//
// A channel switched off remembers its volume and goes to −80 dB; switched on it reads the mixer
// again, so one that was off comes back at 0 dB.
#include "presentation/Menu.h"

namespace engine {
class Slider;
class Text;
class Toggle;
}  // namespace engine

namespace game {

class OptionsMenu : public Menu {
public:
    static void Describe(engine::Schema<OptionsMenu>& s);

    engine::Ref<engine::Toggle> _soundsToggle;
    engine::Ref<engine::Toggle> _musicToggle;
    engine::Ref<engine::Toggle> _legacyToggle;
    engine::Ref<engine::Slider> _sensitivitySlider;
    engine::Ref<engine::Text> sensitivityText;
    float _originalMusicVol = 0.0f;
    float _originalSoundVol = 0.0f;
    // Comfort options, each under its own key and applied at once.
    engine::Ref<engine::Toggle> _sliderOnLeftToggle;
    engine::Ref<engine::Toggle> _reducedShakeToggle;
    engine::Ref<engine::Toggle> _largerTextToggle;

    void ChangeMoveSlider();
    void ToggleMusic();
    void ToggleSFX();
    void ToggleLegacy();
    void ToggleComfort();
    void ResetData();

    void Start() override;

private:
    void ApplyVolumes();
    void ShowComfortOptions();
    static void Toggle(const char* parameter, float& original, const engine::Toggle* toggle, const char* key);
};

}  // namespace game
