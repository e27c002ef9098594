#pragma once
// The main menu's keeper of progress and costumes: prepares the progress keys on its first frame,
// buys costumes with the stored coins and equips owned ones. Ownership is restored from the store
// at creation, so a costume bought once stays bought.
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class PlayerData : public engine::Behaviour {
public:
    static void Describe(engine::Schema<PlayerData>& s);

    std::vector<float> costumeCosts;    // by costume id
    std::vector<bool> costumeUnlocked;  // by costume id

    bool IsOwned(int id) const;
    float Cost(int id) const;

    void SetUpProgressKeys();
    void SetPlayerId(int value);
    // Buys costume id when it is not owned and the coins suffice; equips it when it is owned.
    void PurchaseCostume(int id);

    void Awake() override;
    void Start() override;

private:
    void RestoreOwnership();
};

}  // namespace game
