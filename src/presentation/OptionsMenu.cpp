/*
 * Ties the menu's toggles and slider to the settings store, the audio mixer and the comfort
 * options. Start hooks up the listeners, fills in first-run defaults, shows the stored values and
 * sets the volumes; after that a change runs a small handler that writes its key and, where there
 * is one, applies the effect. The two remembered volumes are shared by Toggle, which updates them,
 * and ApplyVolumes, which writes them to the mixer.
 */
#include "presentation/OptionsMenu.h"

#include "engine/audio/AudioService.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "presentation/AudioManager.h"
#include "presentation/ComfortOptions.h"
#include "run/ProgressKeys.h"

namespace game {

using namespace engine;

namespace {
constexpr float kSilent = -80.0f;
bool IsOn(const char* key) { return SettingsStore::GetInt(key) == 1; }
void SetFrom(const Ref<engine::Toggle>& toggle, const char* key) {
    if (toggle) toggle->SetIsOn(IsOn(key));
}
}  // namespace

void OptionsMenu::Describe(Schema<OptionsMenu>& s) {
    s.Base<Menu>();
    s.Field("_soundsToggle", &OptionsMenu::_soundsToggle);
    s.Field("_musicToggle", &OptionsMenu::_musicToggle);
    s.Field("_legacyToggle", &OptionsMenu::_legacyToggle);
    s.Field("_sensitivitySlider", &OptionsMenu::_sensitivitySlider);
    s.Field("sensitivityText", &OptionsMenu::sensitivityText);
    s.Field("_originalMusicVol", &OptionsMenu::_originalMusicVol);
    s.Field("_originalSoundVol", &OptionsMenu::_originalSoundVol);
    s.Field("_sliderOnLeftToggle", &OptionsMenu::_sliderOnLeftToggle);
    s.Field("_reducedShakeToggle", &OptionsMenu::_reducedShakeToggle);
    s.Field("_largerTextToggle", &OptionsMenu::_largerTextToggle);
    s.Method("ChangeMoveSlider", &OptionsMenu::ChangeMoveSlider);
    s.Method("ToggleMusic", &OptionsMenu::ToggleMusic);
    s.Method("ToggleSFX", &OptionsMenu::ToggleSFX);
    s.Method("ToggleLegacy", &OptionsMenu::ToggleLegacy);
    s.Method("ToggleComfort", &OptionsMenu::ToggleComfort);
    s.Method("ResetData", &OptionsMenu::ResetData);
}
REGISTER_BEHAVIOUR(OptionsMenu);

void OptionsMenu::Start() {
    // The listeners hold this reference and test it first, so a call that arrives once the menu is
    // gone does nothing.
    Ref<OptionsMenu> self(this);
    if (_musicToggle) _musicToggle->onValueChanged.Add([self](bool) { if (self) self->ToggleMusic(); });
    if (_soundsToggle) _soundsToggle->onValueChanged.Add([self](bool) { if (self) self->ToggleSFX(); });
    if (_legacyToggle) _legacyToggle->onValueChanged.Add([self](bool) { if (self) self->ToggleLegacy(); });
    for (auto* t : {&_sliderOnLeftToggle, &_reducedShakeToggle, &_largerTextToggle})
        if (*t) (*t)->onValueChanged.Add([self](bool) { if (self) self->ToggleComfort(); });

    // A default is written just for a missing key, so a sound switch stored as 0 stays off at the
    // next start.
    if (!SettingsStore::HasKey(ProgressKeys::SFXOn)) SettingsStore::SetInt(ProgressKeys::SFXOn, 1);
    if (!SettingsStore::HasKey(ProgressKeys::MusicOn)) SettingsStore::SetInt(ProgressKeys::MusicOn, 1);
    if (!SettingsStore::HasKey(ProgressKeys::MoveSensitivity))
        SettingsStore::SetFloat(ProgressKeys::MoveSensitivity, ProgressKeys::DefaultMoveSensitivity);

    // The slider takes the stored value before its listener is added, so ChangeMoveSlider is
    // called by hand to fill in the text.
    if (_sensitivitySlider) _sensitivitySlider->SetValue(SettingsStore::GetFloat(ProgressKeys::MoveSensitivity));
    ChangeMoveSlider();
    if (_sensitivitySlider) _sensitivitySlider->onValueChanged.Add([self](float) { if (self) self->ChangeMoveSlider(); });

    SetFrom(_soundsToggle, ProgressKeys::SFXOn);
    SetFrom(_musicToggle, ProgressKeys::MusicOn);
    // The legacy switch shows what was chosen before, not the scene's state.
    if (_legacyToggle) _legacyToggle->SetIsOnWithoutNotify(IsOn(ProgressKeys::LegacySystem));
    ShowComfortOptions();
    ApplyVolumes();
}

// Writes the remembered volumes without reading the mixer first, unlike Toggle. A toggle that is
// not set counts as off, so its channel goes to kSilent.
void OptionsMenu::ApplyVolumes() {
    AudioMixer* mixer = AudioService::mixer();
    if (!mixer) return;
    mixer->SetFloat("Music_Vol", _musicToggle && _musicToggle->isOn() ? _originalMusicVol : kSilent);
    mixer->SetFloat("SFX_Vol", _soundsToggle && _soundsToggle->isOn() ? _originalSoundVol : kSilent);
}

// Works for both channels: original refers to the caller's volume field, so what is read here is
// what ApplyVolumes writes later. Without a mixer the choice is still stored. Inside this class
// the plain name Toggle means this method, which is why the widget type is spelled engine::Toggle.
void OptionsMenu::Toggle(const char* parameter, float& original, const engine::Toggle* toggle, const char* key) {
    const bool on = toggle && toggle->isOn();
    if (AudioMixer* mixer = AudioService::mixer()) {
        mixer->GetFloat(parameter, original);
        // A reading of -80 means the channel was off; kept as it is, switching on would write -80
        // back and the channel would stay silent.
        if (original == kSilent) original = 0.0f;
        mixer->SetFloat(parameter, on ? original : kSilent);
    }
    SettingsStore::SetInt(key, on ? 1 : 0);
}

void OptionsMenu::ToggleMusic() { Toggle("Music_Vol", _originalMusicVol, _musicToggle.Get(), ProgressKeys::MusicOn); }

void OptionsMenu::ToggleSFX() { Toggle("SFX_Vol", _originalSoundVol, _soundsToggle.Get(), ProgressKeys::SFXOn); }

void OptionsMenu::ToggleLegacy() {
    SettingsStore::SetInt(ProgressKeys::LegacySystem, _legacyToggle && _legacyToggle->isOn() ? 1 : 0);
}

void OptionsMenu::ChangeMoveSlider() {
    if (!_sensitivitySlider) return;
    const float value = _sensitivitySlider->value();
    SettingsStore::SetFloat(ProgressKeys::MoveSensitivity, value);
    if (sensitivityText) sensitivityText->SetText(NumberFormat::F(value, 1));
}

void OptionsMenu::ToggleComfort() {
    auto write = [](const Ref<engine::Toggle>& t, const char* key) {
        // A toggle that is not set leaves its key alone, whereas ToggleLegacy stores 0 in that
        // case.
        if (t) SettingsStore::SetInt(key, t->isOn() ? 1 : 0);
    };
    write(_sliderOnLeftToggle, ProgressKeys::SliderOnLeft);
    write(_reducedShakeToggle, ProgressKeys::ReducedShake);
    write(_largerTextToggle, ProgressKeys::LargerText);
    ComfortOptions::Apply();
}

// Sets the toggles without notifying because ToggleComfort writes all three keys: raised by the
// first toggle, it would store the other two as still shown, over the values about to be read.
void OptionsMenu::ShowComfortOptions() {
    if (_sliderOnLeftToggle) _sliderOnLeftToggle->SetIsOnWithoutNotify(IsOn(ProgressKeys::SliderOnLeft));
    if (_reducedShakeToggle) _reducedShakeToggle->SetIsOnWithoutNotify(IsOn(ProgressKeys::ReducedShake));
    if (_largerTextToggle) _largerTextToggle->SetIsOnWithoutNotify(IsOn(ProgressKeys::LargerText));
}

// The keys are reset first, since the controls are then filled from them. ShowComfortOptions
// raises no listener, so ComfortOptions::Apply has to be called here.
void OptionsMenu::ResetData() {
    ProgressKeys::ResetAll();
    if (_sensitivitySlider) _sensitivitySlider->SetValue(SettingsStore::GetFloat(ProgressKeys::MoveSensitivity));
    ChangeMoveSlider();
    SetFrom(_soundsToggle, ProgressKeys::SFXOn);
    SetFrom(_musicToggle, ProgressKeys::MusicOn);
    SetFrom(_legacyToggle, ProgressKeys::LegacySystem);
    ShowComfortOptions();
    ComfortOptions::Apply();
    ApplyVolumes();
    if (AudioManager* audio = AudioManager::instance.Get()) audio->PlaySFX("Fail");
}

}  // namespace game
