#pragma once
// The authored catalogue of costume items: one collection per socket index (in the order of
// CharacterCustomisation's socket names), each a list of items with the template to copy. It lives
// on the root of a template of its own (templates/costumes/Catalogue) and is referred to from there.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

struct CustomisationPart {
    std::string partName;
    std::string partDescription;
    engine::Ref<engine::GameObject> partTemplate;
    int cost = 0;
    bool unlocked = false;
    static void Describe(engine::Schema<CustomisationPart>& s);
};

struct CustomisationPartCollection {
    std::string partCollectionName;
    std::vector<CustomisationPart> items;
    static void Describe(engine::Schema<CustomisationPartCollection>& s);
};

class CustomisationData : public engine::Behaviour {
public:
    static void Describe(engine::Schema<CustomisationData>& s);

    std::vector<CustomisationPartCollection> customisationParts;

    // The template of item number `item` (1-based) of socket `socketIndex`, or null outside the lists.
    const engine::GameObject* PartTemplate(int socketIndex, int item) const;
};

}  // namespace game
