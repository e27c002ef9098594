#pragma once
// Dresses the character once, on its first frame, from the item numbers stored under the socket
// names ("HAT", "ARM_R", "ARM_L", "BACK", "LEG_R", "LEG_L"; 0 none, n the n-th item of the socket's
// collection in the catalogue). In a level the character is Game's; elsewhere (the store's preview)
// the scene sets the socket target itself. Redress re-reads the store at once.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class CustomisationData;
class SocketTarget;

class CharacterCustomisation : public engine::Behaviour {
public:
    static void Describe(engine::Schema<CharacterCustomisation>& s);

    static const std::array<const char*, 6>& _socketNames();

    engine::Ref<SocketTarget> _socketTarget;
    bool _changeItemThroughEditor = false;
    std::vector<int> _itemsID = std::vector<int>(6, 0);
    engine::Ref<CustomisationData> _data;
    int _chosenItemID = 0;

    void AttachNewItem(int index);
    int GetCurrentItemForSocket(int index) const;
    // Every socket again from the store (after equipping in the store).
    void Redress();

    void Start() override;
};

}  // namespace game
