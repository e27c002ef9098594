/*
 * Gives physics tests a common starting state and two small helpers. Before a test body runs, the
 * shared world, clock, log capture, layer names and physics settings are put back to known values,
 * and then the physics world is added as a system. A test places objects with Box and advances the
 * simulation with Steps; both work on the same world that is cleared again afterwards.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/core/Reflection.h"

namespace pdtest {

// A fresh world with the physics system installed by hand, as the app's installer would.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::World::Get().Clear();
        engine::Time::Reset();
        engine::Log::ClearCapture();
        engine::LayerMask::SetNames({"Default", "TransparentFX", "Ignore Raycast", "Ground", "Water", "UI",
                                     "Interactable", "Player", "Obstacles", "Scenery", "Sky", "Trick", "Barrier", "Effects"});
        // Settings are reached through static calls and so outlive a single test; resetting them
        // here and in TearDown keeps one test's changes out of the next.
        engine::PhysicsWorld::ResetSettings();
        engine::World::Get().AddSystem(&engine::PhysicsWorld::Get());
    }
    void TearDown() override {
        engine::World::Get().Clear();
        engine::PhysicsWorld::ResetSettings();
    }
    // Frames of exactly one fixed step each.
    static void Steps(int n) {
        for (int i = 0; i < n; ++i) engine::World::Get().Frame(0.02);
    }
    // The layer and position are in place before the collider is added; the size is set on the new
    // collider afterwards.
    static engine::GameObject* Box(const std::string& name, engine::vec3 position, engine::vec3 size, int layer = 0,
                                   engine::Transform* parent = nullptr) {
        auto* go = engine::GameObject::Create(name, parent);
        go->layer = layer;
        go->transform()->SetPosition(position);
        go->AddComponent<engine::BoxCollider>()->size = size;
        return go;
    }
};

}  // namespace pdtest
