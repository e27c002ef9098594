#pragma once
// A trigger after a tutorial ramp: it reveals _objectToEnable at the first touch after the rider's
// trick flight has ended. Touches before that change nothing, so it tries again on each later one.
#include "character/Interactable.h"
#include "engine/core/GameObject.h"

namespace game {

class LandingTutorialTextSpawn : public Interactable {
public:
    static void Describe(engine::Schema<LandingTutorialTextSpawn>& s);

    engine::Ref<engine::GameObject> _objectToEnable;

    void Interacted() override;
};

}  // namespace game
