/*
 * Turns a touch into one of two outcomes. Interacted reads the character's health and state, then
 * either smashes the object or marks it as touched and hands over to OnHazardHit. That ends the
 * carried power-up and calls PlayHazardHitAudio, which besides the sound stops the level and
 * raises Game::isGameOver. Without a character in master a touch changes nothing.
 */
#include "pickups/Hazard.h"

#include "character/CharacterHealth.h"
#include "character/CharacterMaster.h"
#include "engine/core/Reflection.h"
#include "pickups/Powerup.h"
#include "presentation/AudioManager.h"
#include "presentation/CameraManager.h"
#include "run/Game.h"

DESCRIBE_ENUM(game::HazardTypes, {"Rock", 0}, {"Tree", 1});

namespace game {

using namespace engine;

void Hazard::Describe(Schema<Hazard>& s) {
    s.Base<Interactable>();
    s.Field("hazardType", &Hazard::hazardType);
    s.Field("_isTrippable", &Hazard::_isTrippable);
    s.Field("_brokenEffect", &Hazard::_brokenEffect);
    s.Method("OnHazardHit", &Hazard::OnHazardHit);
}
REGISTER_BEHAVIOUR(Hazard);

void Hazard::Interacted() {
    CharacterMaster* player = master.Get();
    if (!player) return;
    const CharacterHealth* health = player->Health();
    // A character without a health component can still smash by being in trick mode.
    if ((health && health->IsInvincible()) || player->CheckState(CharacterState::Trick)) {
        Smash();
        return;
    }
    _isInteracted = true;
    OnHazardHit();
}

void Hazard::Smash() {
    if (Game* game = Game::instance.Get())
        if (CameraManager* cam = game->CamManager()) cam->SetCameraShake(5.0f);
    if (_brokenEffect) {
        // Made in the hazard's place, then left in the world when the hazard goes.
        GameObject* effect = Instantiate(_brokenEffect.Get(), transform());
        effect->transform()->SetLocalPosition(vec3(0.0f));
        // Detaching has to come before the hazard is destroyed, since a child would go with its
        // parent.
        effect->transform()->SetParent(nullptr, true);
    }
    Destroy(gameObject());
}

void Hazard::OnHazardHit() {
    CharacterMaster* player = master.Get();
    if (!player) return;
    // The power-up ends before the level is stopped: the end of a speed boost calls
    // ResetLevelSpeed, which after ChangeLevelSpeed(0) would set the level moving again.
    if (IPowerUp* powerUp = player->CurrentPowerUp()) powerUp->OnPowerUpEnd();
    PlayHazardHitAudio();
    if (CharacterHealth* health = player->Health()) health->Hurt(_isTrippable);
}

void Hazard::PlayHazardHitAudio() {
    // The flag guards the stop and the game over as well as the sound, so a second call does
    // nothing at all.
    if (_audioPlayed) return;
    AudioManager* audio = AudioManager::instance.Get();
    if (audio) {
        if (hazardType == HazardTypes::Tree) audio->TreeSFX();
        else if (hazardType == HazardTypes::Rock) audio->RockSFX();
        audio->RockSFX();
    }
    _audioPlayed = true;
    if (CharacterMaster* player = master.Get())
        if (CharacterHealth* health = player->Health()) health->Hurt(false);
    if (Game* game = Game::instance.Get()) game->ChangeLevelSpeed(0);
    Game::isGameOver = true;
}

}  // namespace game
