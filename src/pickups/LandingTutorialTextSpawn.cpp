#include "pickups/LandingTutorialTextSpawn.h"

#include "character/CharacterMaster.h"
#include "character/TrickFlight.h"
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
    if (!player) return false;
    for (const auto& c : player->gameObject()->components())
        if (const auto* flight = dynamic_cast<const TrickFlight*>(c.get())) return flight->HasTrickFlightEnded();
    return false;
}

}  // namespace

void LandingTutorialTextSpawn::Interacted() {
    if (!_objectToEnable || _objectToEnable->activeSelf() || !TrickFlightEnded(master.Get())) return;
    _isInteracted = true;
    _objectToEnable->SetActive(true);
}

}  // namespace game
