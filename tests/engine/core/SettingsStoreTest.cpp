#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/SettingsStore.h"

using engine::SettingsStore;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("pd_settings_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        engine::Log::SetEchoToStderr(false);
        engine::Log::ClearCapture();
        SettingsStore::Get().Open(dir.string());
    }
    void TearDown() override {
        SettingsStore::Get().Close();
        std::filesystem::remove_all(dir);
        engine::Log::SetEchoToStderr(true);
    }
};

TEST_F(SettingsStoreTest, KindsDefaultsAndPersistence) {
    EXPECT_FALSE(SettingsStore::HasKey("Coins"));
    EXPECT_EQ(SettingsStore::GetInt("Coins"), 0);
    EXPECT_EQ(SettingsStore::GetFloat("Volume"), 0.0f);
    EXPECT_EQ(SettingsStore::GetString("Name"), "");
    SettingsStore::SetInt("Coins", 12);
    SettingsStore::SetFloat("Volume", 0.1f);
    SettingsStore::SetString("Name", "Ünïcödé");
    EXPECT_EQ(SettingsStore::GetFloat("Coins"), 0.0f) << "one kind per key";
    SettingsStore::SetFloat("Coins", 2.5f);
    EXPECT_EQ(SettingsStore::GetInt("Coins"), 0) << "a set of another kind replaces the entry";
    SettingsStore::SetInt("Coins", 12);
    ASSERT_TRUE(SettingsStore::Save());

    SettingsStore::Get().Open(dir.string());
    EXPECT_EQ(SettingsStore::GetInt("Coins"), 12);
    EXPECT_EQ(SettingsStore::GetFloat("Volume"), 0.1f) << "floats come back bit for bit";
    EXPECT_EQ(SettingsStore::GetString("Name"), "Ünïcödé");
    SettingsStore::DeleteAll();
    SettingsStore::Save();
    SettingsStore::Get().Open(dir.string());
    EXPECT_FALSE(SettingsStore::HasKey("Coins"));
}

TEST_F(SettingsStoreTest, CorruptOrTruncatedFileIsReportedKeptAndReplaced) {
    const char* bad[] = {"{\"version\":1,\"entries\":{\"Coins\":{\"int\":1", "not json", "{\"entries\": {\"x\": {\"blob\": 1}}}", ""};
    for (const char* text : bad) {
        SettingsStore::Get().Close();
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "settings.json") << text;
        engine::Log::ClearCapture();
        SettingsStore::Get().Open(dir.string());
        EXPECT_FALSE(SettingsStore::HasKey("Coins")) << text;
        EXPECT_TRUE(engine::Log::Contains("starting with empty settings")) << text;
        EXPECT_TRUE(std::filesystem::exists(dir / "settings.json.corrupt")) << text;
        SettingsStore::SetInt("Coins", 3);
        EXPECT_TRUE(SettingsStore::Save());
        SettingsStore::Get().Open(dir.string());
        EXPECT_EQ(SettingsStore::GetInt("Coins"), 3) << "the replacement store works";
        std::filesystem::remove(dir / "settings.json");
    }
}

}  // namespace
