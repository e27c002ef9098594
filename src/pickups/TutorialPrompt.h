#pragma once
// The on-screen hint of a slowdown zone: a frame with its backdrop (_visuals) and the movement
// picture (_movementImage). The frame is hidden on the prompt's first frame, so a prompt that
// starts after its zone has shown it keeps only the movement picture.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class TutorialPrompt : public engine::Behaviour {
public:
    static void Describe(engine::Schema<TutorialPrompt>& s);

    engine::Ref<engine::GameObject> _movementImage;
    engine::Ref<engine::GameObject> _visuals;

    void ShowVisuals();
    void ShowMovementPrompt();
    void HideMovementPrompt();

    void Start() override;
};

}  // namespace game
