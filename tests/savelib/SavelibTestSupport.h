#pragma once
// Shared helpers of the save-slot library's tests: temporary folders, a file-backed host with the
// fixture key, the store reset between tests, and the shared NRBF vectors with their entry lists.

#include "savelib/AESKIVPair.h"
#include "savelib/EntryMap.h"
#include "savelib/FileHost.h"
#include "savelib/NrbfEntries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace savelib::test {

std::filesystem::path FixtureDir();
std::filesystem::path VectorDir();
std::filesystem::path KeySettingsFile();
AESKIVPair FixtureKeyIv();

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
// A vector's .txt: key<TAB>value lines with \\ \t \n \r \uXXXX escapes and \N for null.
NrbfEntries ReadVectorEntries(const std::filesystem::path& txt);
std::vector<std::string> VectorNames();
// prefix + decimal i (spelled out: GCC 12 warns falsely on literal + std::string at -O3).
std::string Numbered(std::string_view prefix, long i);

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A fresh store attached to a FileHost on a new temporary data folder.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new host on the same data folder and settings file, as after a restart.
    void Restart();
    FileHost& Host() { return *host_; }
    std::string SavePath(const std::string& id) const { return (dir_.Path() / (id + ".sd")).string(); }

    TempDir dir_;
    std::unique_ptr<FileHost> host_;
};

}  // namespace savelib::test
