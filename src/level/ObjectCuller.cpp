/*
 * Start takes one snapshot of the behaviours on the object and up its parent chain, and the two
 * visibility callbacks replay a single on/off value over it. Behaviours added after Start are not
 * switched, and references that have died are skipped.
 */
#include "level/ObjectCuller.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "run/LevelMover.h"

namespace game {

using namespace engine;

void ObjectCuller::Describe(Schema<ObjectCuller>&) {}
REGISTER_BEHAVIOUR(ObjectCuller);

void ObjectCuller::Start() {
    _parentComponents.clear();
    _currentComponents.clear();
    // The walk begins at the object itself, so its own behaviours land in both lists; setting them
    // twice to the same value changes nothing.
    for (Transform* t = transform(); t; t = t->parent())
        for (Behaviour* b : t->gameObject()->GetComponents<Behaviour>()) _parentComponents.emplace_back(b);
    for (Behaviour* b : gameObject()->GetComponents<Behaviour>()) _currentComponents.emplace_back(b);
}

void ObjectCuller::EnableComponents(bool value, const std::vector<Ref<Behaviour>>& components) {
    for (const auto& entry : components) {
        Behaviour* b = entry.Get();
        if (!b || dynamic_cast<LevelMover*>(b) || dynamic_cast<ObjectCuller*>(b)) continue;
        b->SetEnabled(value);
    }
}

void ObjectCuller::SetAllEnabled(bool value) {
    EnableComponents(value, _parentComponents);
    EnableComponents(value, _currentComponents);
    SetEnabled(value);
}

void ObjectCuller::OnBecameVisible() { SetAllEnabled(true); }
void ObjectCuller::OnBecameInvisible() { SetAllEnabled(false); }

}  // namespace game
