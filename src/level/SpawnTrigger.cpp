/*
 * Extends the base interaction with one effect: once Interactable::Interacted has run, the chosen
 * object is activated, unless none is set or its own active flag is already on.
 */
#include "level/SpawnTrigger.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace game {

using namespace engine;

void SpawnTrigger::Describe(Schema<SpawnTrigger>& s) {
    s.Base<Interactable>();
    s.Field("_objectToEnable", &SpawnTrigger::_objectToEnable);
}
REGISTER_BEHAVIOUR(SpawnTrigger);

void SpawnTrigger::OnInteract(CharacterMaster* touching) {
    Interactable::OnInteract(touching);
    Log::Info("On Interact");
}

void SpawnTrigger::Interacted() {
    Interactable::Interacted();
    if (_objectToEnable && !_objectToEnable->activeSelf()) _objectToEnable->SetActive(true);
}

}  // namespace game
