/*
 * Runs the whole application headless on the example content, then judges it by what it leaves
 * behind: the save, its backup, the captured log and the cleared marker.
 */
#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/App.h"
#include "engine/core/Log.h"
#include "engine/prefs/SettingsStore.h"
#include "savelib/Quillvault.h"

namespace {

TEST(QuillvaultExample, WritesTheDefaultPlayersSaveAndRewritesItFiveSecondsLater) {
    const auto dir = std::filesystem::temp_directory_path() / ("pd_vault_" + std::to_string(::getpid()));
    // A leftover folder from an earlier process with the same id could already hold a ".tmp" file
    // and satisfy the backup check.
    std::filesystem::remove_all(dir);
    app::Options o;
    o.headless = true;
    o.contentDir = PD_FIXTURES "/savelib_engine";
    o.dataDir = dir.string();
    // 400 / 60 is about 6.7 seconds, which leaves some 1.7 seconds after the second write is due.
    o.frames = 400;  // more than five seconds at 60 frames a second
    engine::Log::SetEchoToStderr(false);
    ASSERT_EQ(app::RunApp(o), 0);
    engine::Log::SetEchoToStderr(true);
    EXPECT_TRUE(std::filesystem::exists(dir / "PDPLAYER.sd"));
    EXPECT_TRUE(std::filesystem::exists(dir / "PDPLAYER.sd.tmp")) << "the second write backed up the first";
    EXPECT_TRUE(engine::Log::Contains("Wait for value changes"));
    EXPECT_TRUE(engine::Log::Contains("Values in Data Inspector should be updated instantly."));
    EXPECT_EQ(engine::SettingsStore::GetInt("DATA_READ_WRITE_IN_PROGRESS", -1), 0) << "the markers are cleared after the write";
    // The key never reaches the log.
    for (const auto& line : engine::Log::Captured()) EXPECT_EQ(line.text.find("208f1a0a"), std::string::npos) << line.text;
}

}  // namespace
