#pragma once
// A rock or a tree on the slope. Touching one ends the run; an invincible character, or one in
// trick mode, smashes it instead and rides on.
#include "character/Interactable.h"
#include "engine/core/GameObject.h"

namespace game {

enum class HazardTypes { Rock = 0, Tree = 1 };

class Hazard : public Interactable {
public:
    static void Describe(engine::Schema<Hazard>& s);

    void Interacted() override;
    void OnHazardHit();
    void PlayHazardHitAudio();

    HazardTypes hazardType = HazardTypes::Rock;
    bool _isTrippable = false;
    bool _audioPlayed = false;
    // May be empty: then a smash shows nothing.
    engine::Ref<engine::GameObject> _brokenEffect;

private:
    void Smash();
};

}  // namespace game
