#pragma once
// The sound hub as the run and the rider hear it: the few effects they start and the scene they
// leave. The presentation folder's AudioManager implements it; nothing below it names that class.
#include <string>

namespace game {

class IRunSound {
public:
    virtual ~IRunSound() = default;
    // A clip from the effects list, by its exact name.
    virtual void PlaySFX(const std::string& EffectToPlay) = 0;
    virtual void LandSFX() = 0;
    virtual void TrickSFX() = 0;
    virtual void SwitchToLowPassFilter(float TransitionTime) = 0;
    // The level's music and mix as the first tap starts it.
    virtual void LevelStartup() = 0;
    // The scene the player leaves for the loading screen; the next scene's music is chosen from it.
    virtual void RememberPreviousScene(const std::string& name, int buildIndex) = 0;
};

}  // namespace game
