/*
 * Describes the costume catalogue's fields and looks up the template for a socket and item number.
 * A lookup outside the lists gives null instead of failing.
 */
#include "character/CustomisationData.h"

#include "engine/core/Reflection.h"

namespace game {

using namespace engine;

void CustomisationPart::Describe(Schema<CustomisationPart>& s) {
    s.Field("partName", &CustomisationPart::partName);
    s.Field("partDescription", &CustomisationPart::partDescription);
    s.Field("partTemplate", &CustomisationPart::partTemplate);
    s.Field("cost", &CustomisationPart::cost);
    s.Field("unlocked", &CustomisationPart::unlocked);
}

void CustomisationPartCollection::Describe(Schema<CustomisationPartCollection>& s) {
    s.Field("partCollectionName", &CustomisationPartCollection::partCollectionName);
    s.Field("items", &CustomisationPartCollection::items);
}

void CustomisationData::Describe(Schema<CustomisationData>& s) { s.Field("customisationParts", &CustomisationData::customisationParts); }
REGISTER_BEHAVIOUR(CustomisationData);

const GameObject* CustomisationData::PartTemplate(int socketIndex, int item) const {
    // Item 0 means nothing worn and ends here with null, like a negative number. The socket is
    // checked before it is used as an index.
    if (socketIndex < 0 || socketIndex >= static_cast<int>(customisationParts.size()) || item < 1) return nullptr;
    const auto& items = customisationParts[static_cast<std::size_t>(socketIndex)].items;
    if (item > static_cast<int>(items.size())) return nullptr;
    // Item numbers start at 1: of three items, number 1 reads index 0, number 3 reads index 2, and
    // 4 was turned away above. An entry without a template also gives null.
    return items[static_cast<std::size_t>(item - 1)].partTemplate.Get();
}

}  // namespace game
