#pragma once
// Base of everything the character can touch. The character finds interactables by its per-frame
// sphere tests and calls OnInteract in every frame of contact; Interacted is the reaction, called
// while _isInteracted is false. A subclass that overrides OnInteract calls this one first.
#include "engine/core/Behaviour.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class CharacterMaster;

class Interactable : public engine::Behaviour {
public:
    static void Describe(engine::Schema<Interactable>& s);

    virtual void OnInteract(CharacterMaster* master);
    virtual void Interacted();

    // The character's collect sphere takes only collectables (coins and power-ups); Collectable
    // answers true.
    virtual bool isCollectable() const { return false; }

    // A pooled piece handed out again re-arms what it holds: every spent interactable goes back to
    // idle through Reset. Spent means touched, or switched off by its own reaction (a paid coin).
    virtual bool isSpent() const;
    virtual void Reset() {}

    bool isInteracted() const { return _isInteracted; }
    CharacterMaster* interactingMaster() const;

protected:
    bool _isInteracted = false;
    // The first character to touch the object stays stored.
    engine::Ref<CharacterMaster> master;
};

}  // namespace game
