/*
 * Makes a touch count once: OnInteract stores the character and calls Interacted, whose base
 * version raises the flag that blocks further reactions.
 */
#include "character/Interactable.h"

#include "character/CharacterMaster.h"
#include "engine/core/Reflection.h"
#include "run/Game.h"

namespace game {

using namespace engine;

void Interactable::Describe(Schema<Interactable>& s) { s.Field("_isInteracted", &Interactable::_isInteracted); }
REGISTER_BEHAVIOUR(Interactable);

CharacterMaster* Interactable::interactingMaster() const { return master.Get(); }

void Interactable::OnInteract(CharacterMaster* touching) {
    if (Game::isGameOver) return;
    // Stored before the reaction, so an Interacted override can already use it.
    if (!master) master = touching;
    if (!_isInteracted) Interacted();
}

void Interactable::Interacted() { _isInteracted = true; }

bool Interactable::isSpent() const { return _isInteracted || !gameObject()->activeSelf(); }

}  // namespace game
