#pragma once
// A ramp's launch pad: touched by the character it starts trick mode (when it has a trick), hides
// the HUD's trick arrow and is used up. Until then it points the HUD's arrow at itself whenever the
// player is within 10 units of it on the x and y axes (z ignored).
//
// A ramp may ask for a landing trick: with landingTime above 0 the end of its anti-gravity time
// starts the landing phase (a slow-motion landing mini-game of that many real seconds) instead of
// the plain fall.
#include "character/Interactable.h"
#include "engine/core/GameObject.h"
#include "tricks/TrickTypes.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class TrickRamp : public Interactable {
public:
    static void Describe(engine::Schema<TrickRamp>& s);

    bool _hasTrick = true;
    float launchForce = 10.0f;
    float antiGravityTime = 10.0f;
    TrickTypes specificTrick = TrickTypes::Random;
    float landingTime = 0.0f;
    engine::Ref<engine::GameObject> _arrowPosition;

    void Interacted() override;
    void Update() override;
    // A spent ramp that the level's pool hands out again is a fresh ramp.
    void OnEnable() override;
};

}  // namespace game
