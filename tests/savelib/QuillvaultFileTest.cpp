/*
 * Checks what reaches the disk and how the store reacts to files it did not write itself. A save
 * is a serialized dictionary with plain keys and values that are encrypted and then put into
 * Base64, and tests build such files directly to control every entry. Loading goes through the
 * stream, the values, the owner and the version. A refused file leaves the entries and the
 * snapshot alone and is reported to the host with a reason. The store and its host are shared
 * state, so a simulated restart begins with detail::ResetAllState.
 */
#include "SavelibTestSupport.h"

#include "savelib/AesCbc.h"
#include "savelib/Base64.h"
#include "savelib/NrbfReader.h"
#include "savelib/NrbfWriter.h"
#include "savelib/Quillvault.h"
#include "savelib/QuillvaultState.h"
#include "savelib/SaveFileCodec.h"

#include <chrono>

namespace savelib::test {
namespace {

using Q = Quillvault;

// Adds ways to write and read save files around the store, so that a test can make files the store
// would never write and see values before decryption.
class FileTest : public StoreTest {
protected:
    // Writes a save file of exactly these entries (no extra entries added), encrypted with the fixture key.
    void WriteRaw(const std::string& path, const EntryMap& entries) {
        const auto keyIv = FixtureKeyIv();
        auto cipher = AesCbc::Create(keyIv.GetKey(), keyIv.GetIV());
        WriteBytes(path, SaveFileCodec::Encode(entries, *cipher));
    }
    // Reads the stream only, so the values come back still encrypted. The file must be readable,
    // since the result is dereferenced unchecked.
    NrbfEntries Stored(const std::string& path) {
        return *NrbfReader::ReadStringDictionary(ReadBytes(path)).entries;
    }
    // Entries keep the order of the list, which fixes their positions in the file.
    static EntryMap Map(std::initializer_list<std::pair<const char*, std::string>> list) {
        EntryMap m;
        for (const auto& [k, v] : list) m.Set(k, v);
        return m;
    }
};

TEST_F(FileTest, EveryKindOfEntryRoundTrips) {
    ASSERT_TRUE(Q::Init("ROUNDTRP", 0));
    Q::SetValue("empty", "");
    Q::SetValue("", "empty key");
    // The NUL is appended as a separate string because a literal converted to std::string stops at
    // its first NUL.
    Q::SetValue("unicode Grüße", "日本語 😀 \t\n\r and a NUL: " + std::string(1, '\0'));
    Q::SetValue("long", std::string(70000, 'y'));
    for (int i = 0; i < 1000; ++i) Q::SetValue(Numbered("k", i), Numbered("v", i));
    ASSERT_TRUE(Q::Apply());
    const EntryMap written = Q::Data();
    // Four single entries and the thousand numbered ones, plus the verify value, version and date
    // that Apply adds.
    EXPECT_EQ(written.Size(), 1004u + 3u);

    detail::ResetAllState();
    Restart();
    ASSERT_TRUE(Q::Init("ROUNDTRP", 0));
    EXPECT_EQ(Q::Data(), written);
    EXPECT_TRUE(Host().Logged("SAVE FILE DATA SUCCESSFULLY VERIFIED."));
    EXPECT_TRUE(Host().Logged("FILE LOADED"));
    EXPECT_EQ(Q::GetValue("SAVE_VERIFY_VALUE"), "ROUNDTRP");
    EXPECT_EQ(Q::GetValue("SAVE_VERSION"), "2");

    // Open of an explicit path reads the same.
    Q::SetValue("k1", "changed");
    // Open replaces the entries in memory, so the unsaved change to k1 is gone afterwards.
    ASSERT_TRUE(Q::Open(SavePath("ROUNDTRP")));
    EXPECT_EQ(Q::Data(), written);
}

TEST_F(FileTest, KeysArePlainAndValuesEncryptedBase64) {
    Q::Init("PLAIN", 0);
    Q::SetValue("first", "same");
    Q::SetValue("second", "same");
    Q::SetValue("blank", "");
    Q::Apply();
    const NrbfEntries stored = Stored(SavePath("PLAIN"));
    ASSERT_EQ(stored.size(), 6u);
    EXPECT_EQ(stored[0].first, "first");
    EXPECT_NE(*stored[0].second, "same");
    // Every value is encrypted with the same key and IV, so equal plain texts give equal stored
    // texts. A fresh IV for each value would break this.
    EXPECT_EQ(*stored[0].second, *stored[1].second);  // equal values, equal texts
    // Padding always adds at least one byte, so even an empty value takes a full 16-byte block.
    EXPECT_EQ(Base64::Decode(*stored[2].second)->size(), 16u);
    EXPECT_EQ(stored[3].first, "SAVE_VERIFY_VALUE");
    EXPECT_EQ(stored[4].first, "SAVE_VERSION");
    EXPECT_EQ(stored[5].first, "SAVE_DATE_TIME");
}

TEST_F(FileTest, OwnershipDecidesWhetherAFileLoads) {
    // Written raw because Apply would add a verify value, and this case needs a file without one.
    WriteRaw(SavePath("ANYONE"), Map({{"SAVE_VERSION", "2"}, {"x", "1"}}));
    EXPECT_TRUE(Q::Init("ANYONE", 0));  // no verify value: any id may load it
    EXPECT_EQ(Q::GetValue("x"), "1");
    EXPECT_FALSE(Host().Logged("SAVE FILE DATA SUCCESSFULLY VERIFIED."));

    // A file of player A opened by player B is refused and changes nothing.
    WriteRaw(SavePath("PLAYER_A"), Map({{"SAVE_VERIFY_VALUE", "PLAYER_A"}, {"SAVE_VERSION", "2"}, {"secret", "A's"}}));
    detail::ResetAllState();
    Q::Init("PLAYER_B", 0);
    Q::SetValue("mine", "B's");
    Q::Apply();
    // Taken after Apply, so it equals both the entries and the snapshot. The refused Open must
    // leave both as they are, which the later Discard confirms for the snapshot.
    const EntryMap before = Q::Data();
    Host().ClearLines();
    EXPECT_FALSE(Q::Open(SavePath("PLAYER_A")));
    EXPECT_TRUE(Host().Logged("SAVE FILE DATA FAILED VERIFICATION."));
    EXPECT_EQ(Q::Data(), before);
    ASSERT_EQ(Host().BadFiles().size(), 1u);
    EXPECT_EQ(Host().BadFiles()[0].reason, BadFileReason::ForeignOwner);
    EXPECT_FALSE(Host().BadFiles()[0].quitRequested);
    // Nor can Discard bring the foreign entries in.
    Q::Discard();
    EXPECT_FALSE(Q::ExistKey("secret"));
    EXPECT_EQ(Q::GetValue("mine"), "B's");
}

// Version 1 is not the current 2, so Init applies the remapping table once the file is loaded. The
// table must therefore be set before Init.
TEST_F(FileTest, OlderVersionIsRemappedAfterLoading) {
    Q::SetupRemappingKeysExternal(R"({"DataDictionary": [{"Key": "coins", "Value": "Coins"}]})");
    WriteRaw(SavePath("OLD"), Map({{"SAVE_VERSION", "1"}, {"coins", "5"}}));
    EXPECT_TRUE(Q::Init("OLD", 0));
    EXPECT_EQ(Q::GetValue("Coins"), "5");
    EXPECT_FALSE(Q::ExistKey("coins"));
    // The snapshot is the file as read.
    EXPECT_TRUE(Q::DataLastModified()->Contains("coins"));
}

// Init returns false here and yet the entries are loaded, renamed and usable. Unlike a foreign
// owner, a missing version also asks the host to quit.
TEST_F(FileTest, MissingVersionIsReportedNotFatal) {
    Q::SetupRemappingKeysExternal(R"({"DataDictionary": [{"Key": "a", "Value": "b"}]})");
    WriteRaw(SavePath("NOVER"), Map({{"a", "1"}}));
    EXPECT_FALSE(Q::Init("NOVER", 0));
    EXPECT_TRUE(Q::IsInitialised());
    EXPECT_EQ(Q::GetValue("b"), "1");  // loaded, then remapped as a wrong version
    ASSERT_EQ(Host().BadFiles().size(), 1u);
    EXPECT_EQ(Host().BadFiles()[0].reason, BadFileReason::MissingVersion);
    EXPECT_TRUE(Host().BadFiles()[0].quitRequested);
}

TEST_F(FileTest, BrokenFilesAreRefusedAndChangeNothing) {
    const auto keyIv = FixtureKeyIv();
    auto cipher = AesCbc::Create(keyIv.GetKey(), keyIv.GetIV());
    auto other = AesCbc::Create(std::vector<std::uint8_t>(32, 9), keyIv.GetIV());
    auto good = SaveFileCodec::EncryptEntries(Map({{"SAVE_VERSION", "2"}, {"a", "1"}}), *cipher);
    auto withValue = [&](std::optional<std::string> v) {
        // Index 1 is the entry a; SAVE_VERSION at index 0 stays valid, so only the replaced value
        // can cause the refusal.
        auto e = good;
        e[1].second = std::move(v);
        return NrbfWriter::WriteStringDictionary(e);
    };
    auto truncated = NrbfWriter::WriteStringDictionary(good);
    truncated.resize(truncated.size() / 2);
    // The cases follow the order of loading: the stream must parse, then each value must be
    // Base64, then it must decrypt. YWJj is valid Base64 for three bytes, which is no multiple of
    // the 16-byte block, so it gets as far as decryption.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        BadFileReason reason;
    } cases[] = {
        {"not a stream", {'h', 'e', 'l', 'l', 'o'}, BadFileReason::MalformedStream},
        {"truncated", truncated, BadFileReason::MalformedStream},
        {"raw vector", ReadBytes(VectorDir() / "one.bin"), BadFileReason::InvalidValue},
        {"value not Base64", withValue("%%%%"), BadFileReason::InvalidValue},
        {"null value", withValue(std::nullopt), BadFileReason::InvalidValue},
        {"another key", withValue(other->Encrypt("1234567890abcdefg")), BadFileReason::DecryptionFailed},
        {"not whole blocks", withValue("YWJj"), BadFileReason::DecryptionFailed},
    };
    // No file exists yet, so Init succeeds and there is no snapshot. Each refused Open must keep
    // it that way.
    ASSERT_TRUE(Q::Init("BROKEN", 0));
    Q::SetValue("keep", "me");
    const EntryMap before = Q::Data();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Host().ClearLines();
        // Reports pile up from case to case while the log lines are cleared, so the count is
        // compared with its value before this case.
        const std::size_t reports = Host().BadFiles().size();
        WriteBytes(SavePath("BROKEN"), c.bytes);
        EXPECT_FALSE(Q::Open());
        EXPECT_EQ(Q::Data(), before);
        EXPECT_FALSE(Q::DataLastModified().has_value());
        ASSERT_EQ(Host().BadFiles().size(), reports + 1);
        EXPECT_EQ(Host().BadFiles().back().reason, c.reason);
        EXPECT_EQ(Host().BadFiles().back().path, SavePath("BROKEN"));
        ASSERT_FALSE(Host().Lines().empty());
        EXPECT_EQ(Host().Lines().back().level, LogLevel::Error);
    }
    // Init completes on a broken file and says so through its result.
    detail::ResetAllState();
    // A broken file does not block the store: it is initialised and ready, and only the result of
    // Init tells the caller that loading failed.
    EXPECT_FALSE(Q::Init("BROKEN", 0));
    EXPECT_TRUE(Q::IsInitialised());
    EXPECT_TRUE(Q::IsReady());
}

// Entries can be set before Init, but the file operations refuse, and the empty directory shows
// that none of them touched the disk.
TEST_F(FileTest, OperationsThatNeedInit) {
    Q::SetValue("a", "1");
    EXPECT_FALSE(Q::Apply());
    EXPECT_FALSE(Q::Open());
    EXPECT_FALSE(Q::Erase());
    EXPECT_TRUE(Host().Logged("QUILLVAULT NOT INITIALISED."));
    EXPECT_EQ(Q::GetSaveDateTime(), SaveDateTime::MinValue());
    EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));
}

// A path of only spaces counts as no path, so the current save is deleted. The backup from the
// second Apply and the entries in memory both stay.
TEST_F(FileTest, EraseDeletesOnlyTheFile) {
    Q::Init("ERASE", 0);
    EXPECT_FALSE(Q::Erase());
    EXPECT_TRUE(Host().Logged("NO SAVE FILE FOUND."));
    Q::SetValue("a", "1");
    Q::Apply();
    Q::Apply();  // leaves a backup
    EXPECT_TRUE(Q::Erase("   "));
    EXPECT_TRUE(Host().Logged("FILE DELETED."));
    EXPECT_FALSE(std::filesystem::exists(SavePath("ERASE")));
    EXPECT_TRUE(std::filesystem::exists(SavePath("ERASE") + ".tmp"));
    EXPECT_EQ(Q::GetValue("a"), "1");
}

TEST_F(FileTest, SaveDateTimeIsTheWriteTimeInLocalTime) {
    Q::Init("DATE", 0);
    // The stamp has whole seconds, so the clock is rounded down too. Otherwise a save at 10.2 s,
    // stamped 10, would seem older than a start at 10.1 s.
    const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    Q::Apply();
    const auto stamp = SaveDateTime::Parse(Q::GetValue("SAVE_DATE_TIME"));
    ASSERT_TRUE(stamp) << Q::GetValue("SAVE_DATE_TIME");
    EXPECT_GE(stamp->AsSysSeconds(), before);
    EXPECT_LE(stamp->AsSysSeconds(), before + std::chrono::seconds(5));
    // The entry holds UTC, while GetSaveDateTime returns the same moment in local time.
    EXPECT_EQ(Q::GetSaveDateTime(), stamp->UtcToLocal());
    EXPECT_EQ(SaveDateTime::Parse(stamp->ToText()), stamp);
    // The month comes first, so 13/01 is refused for its month. The others fail on a day February
    // lacks, on hour 24 and on a trailing character.
    for (const char* bad : {"", "13/01/2020 00:00:00", "02/30/2020 00:00:00", "01/01/2020 24:00:00", "01/01/2020 00:00:00x"}) {
        EXPECT_FALSE(SaveDateTime::Parse(bad)) << bad;
    }
}

TEST_F(FileTest, FailedWriteLeavesTheMarkersSet) {
    Q::Init("FAIL", 0);
    // A directory under the temporary file's name makes the write fail without relying on
    // permissions.
    std::filesystem::create_directories(SavePath("FAIL") + ".writing");  // the temporary file cannot be created
    EXPECT_FALSE(Q::Apply());
    // The marker stays set after a failure, both in IsReady and in the host's settings, and the
    // next successful Apply clears it without another Init.
    EXPECT_FALSE(Q::IsReady());
    EXPECT_EQ(Host().Settings().GetInt("DATA_READ_WRITE_IN_PROGRESS"), 1);
    std::filesystem::remove(SavePath("FAIL") + ".writing");
    EXPECT_TRUE(Q::Apply());
    EXPECT_TRUE(Q::IsReady());
    EXPECT_EQ(Host().Settings().GetInt("DATA_READ_WRITE_IN_PROGRESS"), 0);
}

}  // namespace
}  // namespace savelib::test
