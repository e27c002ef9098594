// Names' room kept for reuse: a long string that goes away lends its room to the next long name,
// the smallest that fits is taken, short strings and the ones beyond the limit are not kept, and the
// value written is always exactly the one asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/SpareStrings.h"

namespace {

using engine::SpareStrings;

std::string WithRoom(std::size_t n) {
    std::string s;
    s.reserve(n);
    return s;
}

class SpareStringsTest : public ::testing::Test {
protected:
    void SetUp() override { SpareStrings::ReleaseKept(); }
    void TearDown() override { SpareStrings::ReleaseKept(); }
};

TEST_F(SpareStringsTest, ALongNameIsWrittenIntoTheSmallestKeptRoomThatFits) {
    std::string small = WithRoom(40), large = WithRoom(200);
    const char* smallRoom = small.data();
    const char* largeRoom = large.data();
    SpareStrings::Keep(std::move(large));
    SpareStrings::Keep(std::move(small));
    ASSERT_EQ(SpareStrings::KeptCount(), 2u);

    std::string name;
    SpareStrings::Assign(name, "SpeedPowerUpVisual(Clone)/Glow");
    EXPECT_EQ(name, "SpeedPowerUpVisual(Clone)/Glow");
    EXPECT_EQ(name.data(), smallRoom) << "the 40-character room fits; the 200 is kept for longer names";
    EXPECT_EQ(SpareStrings::KeptCount(), 1u);

    std::string longer;
    SpareStrings::Assign(longer, std::string(120, 'x'));
    EXPECT_EQ(longer, std::string(120, 'x'));
    EXPECT_EQ(longer.data(), largeRoom);

    std::string none;  // nothing kept any more: an ordinary copy
    SpareStrings::Assign(none, std::string(60, 'y'));
    EXPECT_EQ(none, std::string(60, 'y'));
    EXPECT_EQ(SpareStrings::KeptCount(), 0u);
}

TEST_F(SpareStringsTest, WhatIsNotKeptOrNotTaken) {
    SpareStrings::Keep(std::string("short"));  // held in place, no room to keep
    EXPECT_EQ(SpareStrings::KeptCount(), 0u);

    SpareStrings::Keep(WithRoom(20));
    std::string name;
    SpareStrings::Assign(name, std::string(50, 'z'));  // too long for the kept room: left kept
    EXPECT_EQ(name, std::string(50, 'z'));
    EXPECT_EQ(SpareStrings::KeptCount(), 1u);
    std::string fits = WithRoom(100);
    SpareStrings::Assign(fits, "A name that fits its own room");  // its own room is enough
    EXPECT_EQ(fits, "A name that fits its own room");
    EXPECT_EQ(SpareStrings::KeptCount(), 1u);

    for (std::size_t i = 0; i < SpareStrings::kKept + 10; ++i) SpareStrings::Keep(WithRoom(32));
    EXPECT_EQ(SpareStrings::KeptCount(), SpareStrings::kKept);
}

TEST_F(SpareStringsTest, RoomMadeAheadCountsWhatIsAlreadyKept) {
    SpareStrings::Keep(WithRoom(64));
    SpareStrings::Keep(WithRoom(20));  // too small to count for 47
    SpareStrings::KeepRoom(4, 47);
    EXPECT_EQ(SpareStrings::KeptCount(), 5u);
    SpareStrings::KeepRoom(4, 47);
    EXPECT_EQ(SpareStrings::KeptCount(), 5u);
    std::vector<std::string> names(4);
    for (auto& n : names) SpareStrings::Assign(n, "PowerUpVisualShadowRing");
    EXPECT_EQ(SpareStrings::KeptCount(), 1u);
}

// The name's room goes with the object: a scene's objects end at a frame's end.
class SpareStringsInAWorldTest : public coretest::WorldTest {
protected:
    void SetUp() override {
        coretest::WorldTest::SetUp();
        SpareStrings::ReleaseKept();
    }
    void TearDown() override {
        coretest::WorldTest::TearDown();
        SpareStrings::ReleaseKept();
    }
};

TEST_F(SpareStringsInAWorldTest, AnObjectThatDiesLendsItsNameToTheNext) {
    engine::GameObject* first = engine::GameObject::Create("InvinciblePowerUpVisual(Clone)");
    const char* room = first->name.data();
    engine::Destroy(first);
    Frames(1);
    engine::GameObject* second = engine::GameObject::Create("MagnetPowerUpVisual(Clone)");
    EXPECT_EQ(second->name, "MagnetPowerUpVisual(Clone)");
    EXPECT_EQ(second->name.data(), room);
}

}  // namespace
