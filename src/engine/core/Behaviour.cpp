/*
 * Hands enabling, routines and delayed calls to the World singleton, passing this as the owner
 * where one is needed, so a behaviour keeps no schedule of its own.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool value) { World::Get().SetEnabled(this, value); }

// An enabled behaviour on an inactive object, or on none, gives false; the null check has to come
// before the hierarchy test.
bool Behaviour::isActiveAndEnabled() const { return _enabled && gameObject() && gameObject()->activeInHierarchy(); }

RoutineHandle Behaviour::StartRoutine(Routine routine) { return World::Get().StartRoutine(this, std::move(routine)); }
void Behaviour::StopRoutine(RoutineHandle handle) { World::Get().StopRoutine(handle); }
void Behaviour::StopAllRoutines() { World::Get().StopRoutinesOf(this); }

void Behaviour::Invoke(std::string_view methodName, float delay) { World::Get().AddInvoke(this, methodName, delay, 0.0f); }
void Behaviour::InvokeRepeating(std::string_view methodName, float delay, float repeatRate) {
    World::Get().AddInvoke(this, methodName, delay, repeatRate);
}
void Behaviour::CancelInvoke(std::string_view methodName) { World::Get().CancelInvoke(this, &methodName); }
// Null in place of a name tells this call apart from cancelling a single method.
void Behaviour::CancelInvoke() { World::Get().CancelInvoke(this, nullptr); }
bool Behaviour::IsInvoking(std::string_view methodName) const { return World::Get().IsInvoking(this, methodName); }

// Gives null while the component has no object.
Transform* Component::transform() const { return _gameObject ? _gameObject->transform() : nullptr; }

}  // namespace engine
