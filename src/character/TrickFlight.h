#pragma once
// What the rest of the game reads of the rider's trick controller without knowing its type:
// whether a trick's flight (its anti-gravity phase) has ended at least once in this level.
// The trick controller on the rider's object implements it.
namespace game {

class TrickFlight {
public:
    virtual ~TrickFlight() = default;
    virtual bool HasTrickFlightEnded() const = 0;
};

}  // namespace game
