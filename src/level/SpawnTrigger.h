#pragma once
// An interactable that activates a chosen object the first time the player touches it, such as a
// moving obstacle waiting hidden further down the segment. It fires once per life of its piece.
#include "character/Interactable.h"
#include "engine/core/GameObject.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class SpawnTrigger : public Interactable {
public:
    static void Describe(engine::Schema<SpawnTrigger>& s);

    engine::Ref<engine::GameObject> _objectToEnable;

    void OnInteract(CharacterMaster* master) override;
    void Interacted() override;
};

}  // namespace game
