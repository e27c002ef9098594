#pragma once
// The start-up scene's one act: 60 frames per second, the "Startup" sound, and the load of the
// scene stored under "CurrentLevel" (1, the main menu, on the first launch), behind the scene's
// branded loading screen.
#include <string>

#include "engine/core/Behaviour.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class LoadingHandler;

class GameStartUp : public engine::Behaviour {
public:
    static void Describe(engine::Schema<GameStartUp>& s);

    engine::Ref<LoadingHandler> _loadingHandler;
    // Played by the audio manager as the start-up begins; empty for none.
    std::string _startupSound = "Startup";

    void Awake() override;
    void Start() override;
};

}  // namespace game
