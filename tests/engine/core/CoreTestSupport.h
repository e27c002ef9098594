#pragma once
// Shared set-up of the core tests: an empty world and clock, frames of 1/60 s.
#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"

namespace coretest {

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::World::Get().Clear();
        engine::Assets::Clear();
        engine::Time::Reset();
        engine::Input::Reset();
        engine::Log::SetEchoToStderr(false);
        engine::Log::ClearCapture();
    }
    void TearDown() override {
        engine::World::Get().Clear();
        engine::Assets::Clear();
        engine::Log::SetEchoToStderr(true);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::World::Get().Frame(1.0 / 60.0);
    }
};

}  // namespace coretest
