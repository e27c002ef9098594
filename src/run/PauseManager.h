#pragma once
// Pauses and resumes the run by the global time scale, from the back key or from buttons. While a
// level runs, losing focus or going to the background pauses it as the back key would; coming back
// leaves it paused until the player resumes.
#include <cstdint>

#include "engine/core/Behaviour.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class PauseManager : public engine::Behaviour {
public:
    static void Describe(engine::Schema<PauseManager>& s);

    bool isPaused = false;
    bool IsPaused() const { return isPaused; }

    void TogglePause();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnFocusChanged(bool lost);
    std::uint64_t _focusToken = 0;
};

}  // namespace game
