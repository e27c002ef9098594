/*
 * StartCutscene prepares the cameras, binds the rider's animator to the timeline track and then
 * plays the Director; StopCutscene stops it and switches the cameras off. The Director is looked
 * up on the same object at each use, so it may be added or removed between calls. Missing pieces
 * reduce what is shown but do not crash: a null game, player, camera or animator is checked before
 * use.
 */
#include "pickups/Cutscene.h"

#include "character/CharacterMaster.h"
#include "character/EntityAnimator.h"
#include "engine/anim/Animator.h"
#include "engine/camrig/OrbitalCamera.h"
#include "engine/camrig/VirtualCamera.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/timeline/Director.h"
#include "engine/timeline/TimelineAsset.h"
#include "run/Game.h"

namespace game {

using namespace engine;

void Cutscene::Describe(Schema<Cutscene>& s) {
    s.Field("_cutsceneCameras", &Cutscene::_cutsceneCameras);
    s.Method("StartCutscene", &Cutscene::StartCutscene);
    s.Method("StopCutscene", &Cutscene::StopCutscene);
}
REGISTER_BEHAVIOUR(Cutscene);

Director* Cutscene::director() const { return gameObject()->GetComponent<Director>(); }

float Cutscene::cutsceneDuration() const {
    const Director* d = director();
    return d ? static_cast<float>(d->duration()) : 0.0f;
}

void Cutscene::StopCutscene() {
    if (Director* d = director()) d->Stop();
    for (const auto& cam : _cutsceneCameras)
        if (cam) cam->gameObject()->SetActive(false);
}

void Cutscene::StartCutscene() {
    const Game* game = Game::instance.Get();
    CharacterMaster* player = game ? game->_player.Get() : nullptr;
    for (const auto& cam : _cutsceneCameras) {
        if (!cam) continue;
        // Aim and follow targets are set before the camera is activated, so it does not start on
        // an old target. Without a player the camera keeps the targets it had.
        if (player && player->characterHead) cam->lookAt = player->characterHead;
        // An orbiting camera swings round the rider, wherever on the slope the rider won.
        if (auto* orbit = dynamic_cast<OrbitalCamera*>(cam.Get()); orbit && player) orbit->follow = player->transform();
        cam->gameObject()->SetActive(true);
    }
    Director* d = director();
    // The cameras are already active at this point, so even when nothing plays StopCutscene is
    // needed to switch them off again.
    if (!d) {
        Log::Error("Cutscene: no Director beside the cutscene on " + gameObject()->name + "; nothing plays.");
        return;
    }
    _cutsceneSequence = d->playableAsset;
    const TimelineTrack* track = nullptr;
    if (_cutsceneSequence)
        for (const auto& output : _cutsceneSequence->outputs())
            if (output.streamName == "Player") {
                // The first output named "Player" wins; further ones with that name stay unbound.
                track = output.sourceObject;
                break;
            }
    // The animator is reached only through a player that has an EntityAnim; a gap anywhere in that
    // chain gives null and leads to the second error below.
    Animator* animator = player && player->EntityAnim() ? player->EntityAnim()->animator() : nullptr;
    if (!track)
        Log::Error("Cutscene: the sequence on " + gameObject()->name + " has no track named \"Player\"; the rider is not animated.");
    else if (!animator)
        Log::Error("Cutscene: the rider has no animator for the \"Player\" track of " + gameObject()->name + ".");
    else
        d->SetGenericBinding(track, animator);
    // Play follows the binding so that the rider is attached from the first frame, and it is also
    // reached when the binding failed.
    d->Play();
}

}  // namespace game
