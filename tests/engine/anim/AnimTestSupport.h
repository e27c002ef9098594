#pragma once
// A small rider-like hierarchy and helpers shared by the animation tests.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/PoseClip.h"
#include "engine/core/Assets.h"
#include "engine/core/ContentJson.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace animtest {

using namespace engine;

inline void FreshWorld() {
    World::Get().Clear();
    Assets::Clear();
    Assets::SetContentRoot(PD_CONTENT_DIR);
    Log::ClearCapture();
    Time::Reset();
}

// Model → Hips → Spine → Chest, Model → Board; Hips sits 1 unit up in its bind pose.
struct Rig {
    GameObject* model;
    Transform* hips;
    Transform* spine;
    Transform* chest;
    Animator* animator;

    Rig() {
        model = GameObject::Create("Model");
        GameObject* board = GameObject::Create("Board", model->transform());
        (void)board;
        hips = GameObject::Create("Hips", model->transform())->transform();
        hips->SetLocalPosition({0, 1, 0});
        spine = GameObject::Create("Spine", hips)->transform();
        spine->SetLocalPosition({0, 0.2f, 0});
        chest = GameObject::Create("Chest", spine)->transform();
        animator = model->AddComponent<Animator>();
    }
};

// A clip that holds the Spine at one rotation (Euler degrees) for `length` seconds.
inline std::shared_ptr<PoseClip> HoldClip(const std::string& path, vec3 spineEuler, float length = 1.0f) {
    json doc = {{"length", length},
                {"curves", json::array({{{"path", "Hips/Spine"},
                                         {"property", "rotation"},
                                         {"keys", json::array({json::array({0, {spineEuler.x, spineEuler.y, spineEuler.z}})})}}})}};
    auto clip = PoseClip::FromJson(doc, path);
    Assets::Put(path, clip);
    return clip;
}

inline std::shared_ptr<AnimatorController> Controller(const json& doc, const std::string& path = "test/Controller.json") {
    return AnimatorController::FromJson(doc, path);
}

// Angle in degrees between two rotations.
inline float AngleBetween(quat a, quat b) {
    const float d = std::min(1.0f, std::fabs(math::Dot(math::Normalize(a), math::Normalize(b))));
    return math::Degrees(2.0f * std::acos(d));
}

}  // namespace animtest
