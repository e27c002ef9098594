/*
 * Finds components by the name in their type info, for callers that hold a type's name instead of
 * the C++ type. Components without type info are passed over.
 */
#include "run/SceneQuery.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace game {

using namespace engine;

Component* SceneQuery::GetByTypeName(const GameObject* go, const std::string& typeName) {
    if (!go) return nullptr;
    for (const auto& c : go->components())
        if (c->typeInfo() && c->typeInfo()->name == typeName) return c.get();
    return nullptr;
}

Component* SceneQuery::FindByTypeName(const std::string& typeName) {
    // A name the registry does not know ends the search before any object is walked.
    if (!TypeRegistry::Find(typeName)) return nullptr;
    for (GameObject* go : AllLiveObjects()) {
        if (!go->activeInHierarchy() || go->IsDestroyRequested()) continue;
        if (Component* c = GetByTypeName(go, typeName)) return c;
    }
    return nullptr;
}

}  // namespace game
