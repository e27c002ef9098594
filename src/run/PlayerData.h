#pragma once
// The main menu's keeper of progress and costumes: prepares the progress keys on its first frame,
// buys costumes with the stored coins and equips owned ones. Ownership is restored from the store
// at creation, so a costume bought once stays bought. Equipping writes the costume's id and the
// item of every socket.
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class PlayerData : public engine::Behaviour {
public:
    static void Describe(engine::Schema<PlayerData>& s);

    // What a costume puts on the rider: an item number per socket, in the sockets' order.
    struct CostumeOutfit {
        std::vector<int> items;
        static void Describe(engine::Schema<CostumeOutfit>& s);
    };

    std::vector<float> costumeCosts;    // by costume id
    std::vector<bool> costumeUnlocked;  // by costume id
    std::vector<CostumeOutfit> costumeOutfits;  // by costume id

    bool IsOwned(int id) const;
    float Cost(int id) const;

    void SetUpProgressKeys();
    // Equips costume `value`: its id, and its items on the sockets (worn at once by the store's preview).
    void SetPlayerId(int value);
    // Buys costume id when it is not owned and the coins suffice; equips it when it is owned.
    void PurchaseCostume(int id);

    void Awake() override;
    void Start() override;

private:
    void RestoreOwnership();
    void DressWhenUndressed();
};

}  // namespace game
