/*
 * Puts the engine's shared state into a known condition around each UI test and turns pointer
 * calls into whole frames. World, Input, Tweens, Screen and Log outlive a single test, so set-up
 * clears them before it registers the event and UI systems, and tear-down unregisters those
 * systems before it clears the world again. The pointer helpers feed Input first and then run one
 * step, so a test can check the outcome as soon as they return.
 */
#pragma once
// Shared set-up of the UI tests: an empty world with the UI's systems, a screen of a chosen size,
// frames of 1/60 s with the primary pointer fed as the platform would.
#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UISystem.h"

namespace uitest {

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::World::Get().Clear();
        engine::Assets::Clear();
        engine::Time::Reset();
        engine::Input::Reset();
        engine::Tweens::KillAll();
        engine::Screen::ClearSafeArea();
        engine::Screen::SetSize(1080, 1920);
        engine::Log::SetEchoToStderr(false);
        engine::Log::ClearCapture();
        engine::EventSystem::Get().Reset();
        engine::UISystem::Get().drawEnabled = false;
        engine::World::Get().AddSystem(&engine::EventSystem::Get());
        engine::World::Get().AddSystem(&engine::UISystem::Get());
    }
    void TearDown() override {
        engine::World::Get().RemoveSystem(&engine::EventSystem::Get());
        engine::World::Get().RemoveSystem(&engine::UISystem::Get());
        engine::Tweens::KillAll();
        engine::World::Get().Clear();
        engine::Assets::Clear();
        engine::Screen::ClearSafeArea();
        engine::Log::SetEchoToStderr(true);
    }
    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) Step();
    }
    static void Step() {
        engine::Input::BeginFrame();
        engine::World::Get().Frame(1.0 / 60.0);
    }
    static void Down(engine::vec2 p) {
        engine::Input::PointerDown(p);
        Step();
    }
    static void Move(engine::vec2 p) {
        engine::Input::PointerMove(p);
        Step();
    }
    static void Up(engine::vec2 p) {
        // The pointer is moved to p before the release, so a release away from the press point
        // ends a drag there.
        engine::Input::PointerMove(p);
        engine::Input::PointerUp(p);
        Step();
    }
    static void Tap(engine::vec2 p) {
        Down(p);
        Up(p);
    }
    // The screen position of an element's rectangle centre.
    static engine::vec2 Centre(engine::Component* c) {
        engine::vec3 k[4];
        // Corners 0 and 2 are diagonal, so their mean is the centre: (100, 200) and (300, 260)
        // give (200, 230). The cast is unchecked and needs an element that has a RectTransform.
        static_cast<engine::RectTransform*>(c->transform())->GetWorldCorners(k);
        return engine::vec2((k[0] + k[2]) * 0.5f);
    }
};

}  // namespace uitest
