// The save writer as the browser build compiles it (no threads): Start only keeps the job, the next
// Poll writes it, so the write happens at a frame's step and never inside the caller of Start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "savelib/AsyncWriter.h"
#include "savelib/NrbfWriter.h"

namespace savelib {
namespace {

namespace stdfs = std::filesystem;

struct AsyncWriterNoThreads : ::testing::Test {
    // CTest runs each test in its own process, side by side: each test has a folder of its own.
    stdfs::path dir = stdfs::path(::testing::TempDir()) /
                      (std::string("pd_async_writer_no_threads_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        stdfs::remove_all(dir);
        stdfs::create_directories(dir);
    }
    void TearDown() override { stdfs::remove_all(dir); }

    static std::vector<std::uint8_t> ReadAll(const stdfs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(AsyncWriterNoThreads, WritesAtTheFirstPollAfterStartAndNotBefore) {
    const NrbfEntries encrypted = {{"coins", "AAAA"}, {"empty", std::nullopt}};
    const stdfs::path file = dir / "slot.dat";
    AsyncWriter writer;
    EXPECT_FALSE(writer.Poll(false).has_value());  // nothing started

    writer.Start({std::make_shared<AsyncOperation>(), EntryMap{}, file.string()}, encrypted);
    EXPECT_TRUE(writer.Busy());
    EXPECT_FALSE(stdfs::exists(file)) << "Start must leave the write to the next poll";

    auto done = writer.Poll(false);
    ASSERT_TRUE(done.has_value()) << "without a worker the first poll finishes the job";
    EXPECT_TRUE(done->ok) << done->error;
    EXPECT_EQ(done->job.path, file.string());
    EXPECT_FALSE(writer.Busy());
    EXPECT_EQ(ReadAll(file), NrbfWriter::WriteStringDictionary(encrypted));
    EXPECT_FALSE(stdfs::exists(file.string() + ".writing"));
    EXPECT_FALSE(writer.Poll(true).has_value()) << "a finished job is handed back once";

    // The writer takes the next job as on the desktop, and a waiting poll also writes it.
    const NrbfEntries next = {{"coins", "BBBB"}};
    writer.Start({std::make_shared<AsyncOperation>(), EntryMap{}, file.string()}, next);
    done = writer.Poll(true);
    ASSERT_TRUE(done.has_value());
    EXPECT_TRUE(done->ok) << done->error;
    EXPECT_EQ(ReadAll(file), NrbfWriter::WriteStringDictionary(next));
}

TEST_F(AsyncWriterNoThreads, AFailedWriteIsReportedAndLeavesNoFile) {
    const stdfs::path file = dir / "missing-folder" / "slot.dat";
    AsyncWriter writer;
    writer.Start({std::make_shared<AsyncOperation>(), EntryMap{}, file.string()}, {{"coins", "AAAA"}});
    const auto done = writer.Poll(false);
    ASSERT_TRUE(done.has_value());
    EXPECT_FALSE(done->ok);
    EXPECT_NE(done->error.find("missing-folder"), std::string::npos) << done->error;
    EXPECT_FALSE(stdfs::exists(file));
    EXPECT_FALSE(writer.Busy());
}

}  // namespace
}  // namespace savelib
