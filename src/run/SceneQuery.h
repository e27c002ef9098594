#pragma once
// Look-ups of the scene's behaviours as the game's creation steps need them: during a scene's
// activation later roots are not active yet, so "found in the scene" has to include inactive ones.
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

    // The first component on an active object that implements the interface T; for parts of higher
    // folders that a lower one reaches only through an interface it owns (ISlopeGenerator).
    template <typename T>
    static T* FindActive() {
        for (engine::GameObject* go : engine::AllLiveObjects()) {
            if (!go->activeInHierarchy() || go->IsDestroyRequested()) continue;
            for (const auto& c : go->components())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
};

}  // namespace game
