/*
 * Reveals a tutorial object once the rider's trick flight is over. Interacted asks
 * TrickFlightEnded about the character in master and activates the object only on a yes.
 */
#include "pickups/LandingTutorialTextSpawn.h"

#include "character/CharacterMaster.h"
#include "character/TrickFlight.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace game {

using namespace engine;

void LandingTutorialTextSpawn::Describe(Schema<LandingTutorialTextSpawn>& s) {
    s.Base<Interactable>();
    s.Field("_objectToEnable", &LandingTutorialTextSpawn::_objectToEnable);
}
REGISTER_BEHAVIOUR(LandingTutorialTextSpawn);

namespace {

bool TrickFlightEnded(const CharacterMaster* player) {
    // A missing character, no trick, or a trick that is not a TrickFlight all give null here,
    // which counts as not ended.
    const auto* flight = player ? dynamic_cast<const TrickFlight*>(player->Trick()) : nullptr;
    return flight && flight->HasTrickFlightEnded();
}

}  // namespace

void LandingTutorialTextSpawn::Interacted() {
    if (!_objectToEnable || _objectToEnable->activeSelf() || !TrickFlightEnded(master.Get())) return;
    _isInteracted = true;
    _objectToEnable->SetActive(true);
    Log::Info("Landing text shown: ", _objectToEnable->name);
}

}  // namespace game
