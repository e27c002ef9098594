#pragma once
// Scenario tests of trick mode: the shipped rider, camera rig, HUD and trick segments on a long flat
// slope with two trick ramps (tests/fixtures/tricks, scene "TrickLab"), frames of 1/60 s, taps and
// swipes through the real pointer path.
#include <string>

#include "character/CharacterHealth.h"
#include "character/CharacterMaster.h"
#include "character/CharacterMotor.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/camrig/ImpulseSource.h"
#include "engine/camrig/OrbitalCamera.h"
#include "engine/camrig/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "presentation/AudioManager.h"
#include "presentation/CameraManager.h"
#include "presentation/UserInterfaceManager.h"
#include "run/GameScenario.h"
#include "tricks/CharacterTrick.h"
#include "tricks/TrickRamp.h"
#include "tricks/TrickSegment.h"

namespace tricktest {

class TrickScenario : public gametest::GameScenario {
protected:
    std::string ContentRoot() const override { return PD_FIXTURES "/tricks"; }

    static void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
    static void Tap(engine::vec2 at) {
        Press(at);
        Release(at);
    }
    // A flick over three frames, as a thumb swipes.
    static void Swipe(engine::vec2 from, engine::vec2 delta) {
        Press(from);
        Move(from + delta * 0.45f);
        Move(from + delta);
        Release(from + delta);
    }

    static game::CharacterMaster* Player() { return game::Game::instance->_player.Get(); }
    static game::CharacterTrick* Trick() { return game::CharacterTrick::Of(Player()); }
    static game::CameraManager* Cams() { return game::Game::instance->CamManager(); }
    static game::AudioManager* Audio() { return game::AudioManager::instance.Get(); }
    static engine::GameObject* Hud() { return game::Game::instance->_userInterfaceManager->gameObject(); }
    static float GravityY() { return engine::Physics::gravity().y; }
    static bool TrickCamera() { return Cams()->_trickCam->priority == 1 && Cams()->_normalCam->priority == 0; }

    // The level started, the scene's ramps left out unless asked for.
    void StartLab(bool keepRamps = false) {
        StartLevel("TrickLab");
        ASSERT_NE(Player(), nullptr);
        ASSERT_NE(Trick(), nullptr);
        if (!keepRamps)
            for (const char* name : {"FirstRamp", "SecondRamp"})
                if (engine::GameObject* ramp = engine::GameObject::Find(name)) ramp->SetActive(false);
        Frames(2);
    }

    // A ramp of the test's own, touched at once.
    game::TrickRamp* Ramp(game::TrickTypes type, float antiGravityTime = 10.0f, float launchForce = 10.0f, float landingTime = 0.0f) {
        engine::GameObject* go = engine::GameObject::Create("TestRamp");
        auto* ramp = go->AddComponent<game::TrickRamp>();
        ramp->specificTrick = type;
        ramp->antiGravityTime = antiGravityTime;
        ramp->launchForce = launchForce;
        ramp->landingTime = landingTime;
        // Touched by hand, not ridden to: it must not point the HUD's arrow at itself.
        ramp->SetEnabled(false);
        return ramp;
    }
    void Launch(game::TrickTypes type, float antiGravityTime = 10.0f, float launchForce = 10.0f, float landingTime = 0.0f) {
        Trick()->EnterTrickMode(*Ramp(type, antiGravityTime, launchForce, landingTime));
    }

    static engine::vec2 Centre(const engine::GameObject* go) {
        const auto* rt = dynamic_cast<const engine::RectTransform*>(go->transform());
        const engine::Rect r = rt->worldRect();
        return {r.x + 0.5f * r.width, r.y + 0.5f * r.height};
    }
    static bool SfxIs(const std::string& name) {
        for (const auto& e : Audio()->_soundEffects)
            if (e.trackName == name) return Audio()->_SFXSource->clip == e.track;
        return false;
    }
    static std::size_t Shakes() { return Cams()->_cameraImpulseSource->activeImpulses(); }
};

}  // namespace tricktest
