/*
 * Exercises the store's in-memory entries, its initialisation, its file naming and the renaming of
 * keys, mostly through the static Quillvault interface. Entries can be changed at any time, while
 * Init binds the store to a player id and slot and reads that player's save if there is one. Apply
 * writes the entries and refreshes the snapshot that Discard goes back to. All of this state is
 * shared by the whole process, so tests that need a fresh launch call detail::ResetAllState and
 * then Init again. Log lines are checked too, since they are how the store reports what it did.
 */
#include "SavelibTestSupport.h"

#include "savelib/PseudoDictionary.h"
#include "savelib/Quillvault.h"
#include "savelib/QuillvaultState.h"

#include <fstream>

namespace savelib::test {
namespace {

using Q = Quillvault;
using CoreTest = StoreTest;

// The third argument of SetValue turns its log line on or off. Deleting a missing key is harmless
// and only logs.
TEST_F(CoreTest, ValueOperationsWorkWithoutInit) {
    EXPECT_EQ(Q::GetValue("missing", "fallback"), "fallback");
    EXPECT_FALSE(Q::ExistKey("missing"));

    Q::SetValue("coins", "10", true);
    EXPECT_TRUE(Host().Logged("Added a new KEY: coins with VALUE: 10"));
    Q::SetValue("coins", "11", true);
    EXPECT_TRUE(Host().Logged("Modified the KEY: coins with VALUE: 11"));
    // Cleared first so that the check for no lines sees the quiet call alone.
    Host().ClearLines();
    Q::SetValue("quiet", "x", false);
    EXPECT_TRUE(Host().Lines().empty());
    EXPECT_EQ(Q::GetValue("coins", "0"), "11");

    Q::DeleteKey("coins");
    EXPECT_TRUE(Host().Logged("Removed the KEY: coins"));
    EXPECT_FALSE(Q::ExistKey("coins"));
    Q::DeleteKey("coins");
    EXPECT_TRUE(Host().Logged("KEY: coins does not exist."));
}

// Keys differ by case, and setting an existing key changes its value in place: the second write to
// Key leaves it ahead of key and a.
TEST_F(CoreTest, KeysAreExactAndOrderIsInsertionOrder) {
    Q::SetValue("Key", "1");
    Q::SetValue("key", "2");
    Q::SetValue("a", "3");
    Q::SetValue("Key", "4");
    std::vector<std::string> keys;
    for (const auto& [k, v] : Q::Data()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"Key", "key", "a"}));
    EXPECT_EQ(Q::GetValue("Key"), "4");
}

// A second Init is refused and keeps the first player. Reset only lifts that refusal; the entries
// stay in memory, as kept shows.
TEST_F(CoreTest, InitOnceUntilReset) {
    EXPECT_TRUE(Q::Init("PLAYER_A", 0));
    EXPECT_TRUE(Host().Logged("No conversion required."));
    EXPECT_TRUE(Host().Logged("NO SAVE FILE FOUND."));
    EXPECT_TRUE(Q::IsInitialised());
    EXPECT_TRUE(Q::IsReady());
    EXPECT_EQ(Q::PlayerID(), "PLAYER_A");

    EXPECT_FALSE(Q::Init("PLAYER_B", 0));
    EXPECT_TRUE(Host().Logged(
        "QUILLVAULT ALREADY INITIALISED. PLEASE USE Quillvault.Reset() FIRST BEFORE CALLING THIS METHOD AGAIN."));
    EXPECT_EQ(Q::PlayerID(), "PLAYER_A");

    Q::SetValue("kept", "yes");
    Q::Reset();
    EXPECT_FALSE(Q::IsInitialised());
    EXPECT_EQ(Q::GetValue("kept"), "yes");
    EXPECT_TRUE(Q::Init("PLAYER_B", 0));
    EXPECT_EQ(Q::PlayerID(), "PLAYER_B");
}

// AES keys are 16, 24 or 32 bytes long, so the 20-byte key is at fault here while the 16-byte IV
// is fine.
TEST_F(CoreTest, InvalidKeyPairLeavesTheStoreUninitialised) {
    EXPECT_FALSE(Q::Init("P", 0, AESKIVPair(std::vector<std::uint8_t>(20, 1), std::vector<std::uint8_t>(16, 1))));
    EXPECT_FALSE(Q::IsInitialised());
    EXPECT_TRUE(Host().Logged("INVALID AES KEY OR IV. QUILLVAULT NOT INITIALISED."));
}

// Slots 0 and 3 both give the plain name ID.sd. Only the negative slot gives the numbered name,
// ID_0.sd.
TEST_F(CoreTest, SaveFileNamingAndSlots) {
    Q::Init("ID", 0);
    const std::string base = dir_.Path().string() + "/ID";
    EXPECT_EQ(Q::GetSavePath(0), base + ".sd");
    Q::SetSaveFileSlot(3);
    EXPECT_EQ(Q::CurrentSaveFileSlot(), 3);
    EXPECT_EQ(Q::GetSavePath(Q::CurrentSaveFileSlot()), base + ".sd");
    Q::SetSaveFileSlot(-1);
    EXPECT_EQ(Q::GetSavePath(Q::CurrentSaveFileSlot()), base + "_0.sd");
}

TEST_F(CoreTest, NumberedSaveFileIsConvertedAtInit) {
    // Write a save under the numbered name, then start again.
    Q::Init("ID", -1);
    // Slot -1 makes Apply write ID_0.sd, which sets up the file that Init with slot 0 has to
    // convert.
    Q::SetValue("score", "42");
    ASSERT_TRUE(Q::Apply());
    ASSERT_TRUE(std::filesystem::exists(SavePath("ID_0")));
    detail::ResetAllState();
    Host().ClearLines();

    EXPECT_TRUE(Q::Init("ID", 0));
    EXPECT_TRUE(Host().Logged("Convert between ID.sav and ID-0.sav."));
    EXPECT_FALSE(std::filesystem::exists(SavePath("ID_0")));
    EXPECT_EQ(Q::GetValue("score"), "42");
}

// With both files present nothing is converted, because moving the numbered file over the single
// one would lose the newer name's data. Both files must survive Init.
TEST_F(CoreTest, ConversionKeepsTheSingleFileWhenBothExist) {
    Q::Init("ID", 0);
    Q::SetValue("which", "single");
    Q::Apply();
    Q::SetValue("which", "numbered");
    Q::Apply(SavePath("ID_0"));
    detail::ResetAllState();

    Q::Init("ID", 0);
    EXPECT_EQ(Q::GetValue("which"), "single");
    EXPECT_TRUE(std::filesystem::exists(SavePath("ID_0")));
}

TEST_F(CoreTest, DiscardReturnsToTheEntriesAsWritten) {
    Q::SetValue("unsaved", "x");
    Q::Discard();  // nothing read or written yet: nothing to keep
    EXPECT_TRUE(Q::Data().Empty());

    Q::Init("ID", 0);
    Q::SetValue("a", "1");
    Q::Apply();
    // Copied after Apply, which adds the three SAVE_ entries itself, so the copy matches the
    // snapshot. Discard must then undo a changed value, an added key and a deleted key alike.
    const EntryMap written = Q::Data();
    EXPECT_TRUE(written.Contains("SAVE_VERIFY_VALUE"));
    EXPECT_TRUE(written.Contains("SAVE_VERSION"));
    EXPECT_TRUE(written.Contains("SAVE_DATE_TIME"));
    Q::SetValue("a", "2");
    Q::SetValue("b", "3");
    Q::DeleteKey("SAVE_VERSION");
    Q::Discard();
    EXPECT_EQ(Q::Data(), written);
}

TEST_F(CoreTest, RemappingTableFromJson) {
    const std::string json = R"({"DataDictionary": [{"Key": "old1", "Value": "new1"}, {"Key": "old2", "Value": "new2"}]})";
    ASSERT_TRUE(Q::SetupRemappingKeysExternal(json));
    EXPECT_TRUE(Host().Logged("old1:new1"));  // each pair logs itself
    ASSERT_EQ(Q::RemappedKeys().Size(), 2u);
    EXPECT_EQ(*Q::RemappedKeys().Find("old2"), "new2");

    // In turn: no JSON at all, a root that is not an object, a key that is not a string, and a
    // repeated key. The table is replaced whole or not at all, so the two earlier pairs remain.
    const char* bad[] = {"not json", R"([1])", R"({"DataDictionary": [{"Key": 1, "Value": "x"}]})",
                         R"({"DataDictionary": [{"Key": "a", "Value": "x"}, {"Key": "a", "Value": "y"}]})"};
    for (const char* text : bad) {
        EXPECT_FALSE(Q::SetupRemappingKeysExternal(text)) << text;
        EXPECT_EQ(Q::RemappedKeys().Size(), 2u) << "a refused table leaves the old one";
    }
}

// One table covers three cases: old is renamed, absent has no entry and creates none, and clash is
// skipped because its new name is in use.
TEST_F(CoreTest, UpdateEntryKeysRenamesAndWrites) {
    Q::Init("ID", 0);
    Q::SetupRemappingKeysExternal(
        R"({"DataDictionary": [{"Key": "old", "Value": "new"}, {"Key": "absent", "Value": "x"}, {"Key": "clash", "Value": "taken"}]})");
    Q::SetValue("old", "moved");
    Q::SetValue("clash", "1");
    Q::SetValue("taken", "2");
    ASSERT_TRUE(Q::UpdateEntryKeys());
    EXPECT_FALSE(Q::ExistKey("old"));
    EXPECT_EQ(Q::GetValue("new"), "moved");
    EXPECT_FALSE(Q::ExistKey("x"));
    // A new name that is already taken keeps both entries as they were.
    EXPECT_EQ(Q::GetValue("clash"), "1");
    EXPECT_EQ(Q::GetValue("taken"), "2");
    EXPECT_TRUE(Host().Logged("REMAPPING SKIPPED. KEY: taken ALREADY EXISTS."));

    // The test never calls Apply, so finding the new name after a restart proves that
    // UpdateEntryKeys wrote the file.
    detail::ResetAllState();
    Q::Init("ID", 0);
    EXPECT_EQ(Q::GetValue("new"), "moved");
}

// Add accepts a repeated key; the conversion is what refuses it. The list order is kept, so b
// stays ahead of a.
TEST(PseudoDictionary, ConvertsInListOrderAndRefusesRepeats) {
    PseudoDictionary d;
    d.Add(PseudoKVPair("b", "1"));
    d.Add(PseudoKVPair("a", "2"));
    auto map = PseudoDictionary::ConvertToDictionary(d);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->begin()->first, "b");
    d.Add(PseudoKVPair("b", "3"));
    EXPECT_FALSE(PseudoDictionary::ConvertToDictionary(d));
    d.Clear();
    EXPECT_TRUE(PseudoDictionary::ConvertToDictionary(d)->Empty());
}

}  // namespace
}  // namespace savelib::test
