#pragma once
// Look-ups of the scene's behaviours as the game's creation steps need them: during a scene's
// activation later roots are not active yet, so "found in the scene" has to include inactive ones.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace game {

class SceneQuery {
public:
    // The first T on a live object of `scene` (or of the objects kept across loads), active or not.
    template <typename T>
    static T* FindInScenes(const engine::Scene* scene) {
        for (engine::GameObject* go : engine::AllLiveObjects()) {
            if (go->IsDestroyRequested()) continue;
            const engine::Scene* s = go->scene();
            if (s != scene && s != engine::World::Get().persistentScene()) continue;
            if (auto* t = go->GetComponent<T>()) return t;
        }
        return nullptr;
    }

    // The first active component registered under that type name; for classes of other subsystems of
    // the game that this one only hands on (LoadingHandler, LevelGenerator).
    static engine::Component* FindByTypeName(const std::string& typeName);
    static engine::Component* GetByTypeName(const engine::GameObject* go, const std::string& typeName);
};

}  // namespace game
