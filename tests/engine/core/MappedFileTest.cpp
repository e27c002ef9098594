// Files mapped for reading: the bytes are the file's, and what cannot be mapped is read or refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/MappedFile.h"

namespace engine {
namespace {

TEST(MappedFile, HoldsTheFilesBytesAndRefusesWhatIsNoRegularFile) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pd-mapped-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const std::string content(10000, 'x');
    for (const std::string& bytes : {content + "end", std::string()}) {
        const std::string path = (dir / "file.bin").string();
        std::ofstream(path, std::ios::binary) << bytes;
        std::optional<MappedFile> file = MappedFile::Open(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->mapped(), !bytes.empty());
        MappedFile moved = std::move(*file);
        ASSERT_EQ(moved.size(), bytes.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(moved.data()), moved.size()), bytes);
        moved = MappedFile(std::string("held"));  // a mapping given up for bytes in memory
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(moved.data()), moved.size()), "held");
    }
    EXPECT_FALSE(MappedFile::Open((dir / "missing.bin").string()));
    EXPECT_FALSE(MappedFile::Open(dir.string()));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
