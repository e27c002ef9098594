/*
 * Gives the save tests their fixture key, byte-level file access, the NRBF vectors with their
 * expected entries, and a store bound to a temporary folder. StoreTest ties these together: SetUp
 * attaches a new host and clears the store, Restart swaps the host while the folder stays, and
 * TearDown detaches the host before freeing it.
 */
#include "SavelibTestSupport.h"

#include "savelib/KeySettings.h"
#include "savelib/Quillvault.h"
#include "savelib/QuillvaultState.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include <unistd.h>

namespace savelib::test {
namespace fs = std::filesystem;

fs::path FixtureDir() { return PD_SAVELIB_FIXTURES; }
fs::path VectorDir() { return FixtureDir() / "nrbf"; }
fs::path KeySettingsFile() { return FixtureDir() / "savelib-keys.json"; }

AESKIVPair FixtureKeyIv() {
    auto keyIv = KeySettings::Load(KeySettingsFile());
    EXPECT_TRUE(keyIv.has_value());
    // The expectation above records the failure, and the empty pair lets the caller carry on
    // instead of throwing.
    return keyIv.value_or(AESKIVPair{});
}

// A file that cannot be opened yields an empty vector, the same as an empty file.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// Three bytes are enough because the input has four hex digits, at most FFFF. For example E9
// becomes C3 A9. Each half of a surrogate pair is replaced on its own.
void AppendUtf8(std::string& out, unsigned cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // as the serializer writes an unpaired surrogate
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::optional<std::string> Unescape(const std::string& field) {
    // Only a field that is exactly \N means null; an empty field is an empty string.
    if (field == "\\N") return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char c = field[++i];
        switch (c) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 'u':
                AppendUtf8(out, static_cast<unsigned>(std::stoul(field.substr(i + 1, 4), nullptr, 16)));
                // Here i stands on the 'u'. Adding 4 moves it to the last digit, and the loop's
                // own increment steps past it.
                i += 4;
                break;
            default: out += '\\'; out += c;
        }
    }
    return out;
}

}  // namespace

NrbfEntries ReadVectorEntries(const fs::path& txt) {
    std::ifstream in(txt, std::ios::binary);
    NrbfEntries entries;
    std::string line;
    while (std::getline(in, line)) {
        // The first tab ends the key, since a tab inside a key is written as an escape.
        const auto tab = line.find('\t');
        if (tab == std::string::npos) {
            ADD_FAILURE() << "no tab in a line of " << txt;
            continue;
        }
        entries.emplace_back(*Unescape(line.substr(0, tab)), Unescape(line.substr(tab + 1)));
    }
    return entries;
}

std::vector<std::string> VectorNames() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(VectorDir())) {
        if (e.path().extension() == ".bin") names.push_back(e.path().stem().string());
    }
    // Directory order is unspecified; sorting keeps the order of the vectors stable between runs.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Numbered(std::string_view prefix, long i) {
    std::string s(prefix);
    s += std::to_string(i);
    return s;
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    // The process id separates test processes running side by side, and the counter separates
    // folders within one process.
    path_ = fs::temp_directory_path() /
            ("pd_savelib_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(rd()));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which matters in a destructor.
    fs::remove_all(path_, ec);
}

void StoreTest::SetUp() {
    Restart();
    detail::ResetAllState();
}

void StoreTest::TearDown() {
    detail::ResetAllState();
    Quillvault::AttachHost(nullptr);
    host_.reset();
}

void StoreTest::Restart() {
    FileHost::Options options;
    options.dataFolder = dir_.Path();
    options.defaultKeyIv = FixtureKeyIv();
    options.echoToStderr = false;
    host_ = std::make_unique<FileHost>(std::move(options));
    // The assignment above has destroyed the previous host, so the store must be pointed at the
    // new one before it is used again.
    Quillvault::AttachHost(host_.get());
}

}  // namespace savelib::test
