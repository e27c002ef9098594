/*
 * Checks that the settings store keeps typed values across a save and a reopen, writes an exact
 * JSON layout, and recovers from files it cannot use. The store is a singleton with static
 * accessors, so the fixture opens it on a directory of the test's own and closes it afterwards.
 * Most checks follow one path: set values, Save, Open the same directory again, and compare what
 * was read back. Tests of bad input put their own settings.json in place first and look at the
 * captured log and the copies set aside.
 */
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include <sys/stat.h>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/prefs/SettingsStore.h"

using engine::SettingsStore;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        // Test name and process id together keep tests apart, even when they run in parallel
        // processes.
        dir = std::filesystem::temp_directory_path() / ("pd_settings_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        engine::Log::SetEchoToStderr(false);
        // Contains searches the captured log, so messages left from an earlier test would make a
        // check pass by mistake.
        engine::Log::ClearCapture();
        SettingsStore::Get().Open(dir.string());
    }
    void TearDown() override {
        // The store outlives the fixture and would otherwise stay open on a directory that is
        // about to be removed.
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

    // Opening the directory again makes the values come from the file, not from what was set in
    // memory.
    SettingsStore::Get().Open(dir.string());
    EXPECT_EQ(SettingsStore::GetInt("Coins"), 12);
    EXPECT_EQ(SettingsStore::GetFloat("Volume"), 0.1f) << "floats come back bit for bit";
    EXPECT_EQ(SettingsStore::GetString("Name"), "Ünïcödé");
    SettingsStore::DeleteAll();
    // The removal has to be saved as well, or the reopened file would still hold the old keys.
    SettingsStore::Save();
    SettingsStore::Get().Open(dir.string());
    EXPECT_FALSE(SettingsStore::HasKey("Coins"));
}

// Saves write their text without building a document, in the layout the store's files have always
// had (the document's dump with an indent of 1, invalid UTF-8 replaced). After every step the file
// must read back as the store and be exactly that dump of what it holds.
TEST_F(SettingsStoreTest, EverySaveWritesTheDocumentsOwnLayout) {
    struct Step {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing and reach the store
        // through its static methods.
        void (*apply)();
    };
    // The steps build on each other: each starts from the entries the one before it left. After
    // "values only", for example, Coins is 2, Volume 0.1 and Name still "a". Moving or removing a
    // step changes what the later ones test.
    const Step steps[] = {
        {"nothing yet", [] { SettingsStore::SetInt("Gone", 1); SettingsStore::DeleteKey("Gone"); }},
        {"first keys", [] { SettingsStore::SetInt("Coins", 1); SettingsStore::SetString("Name", "a"); SettingsStore::SetFloat("Volume", 0.5f); }},
        {"values only", [] { SettingsStore::SetInt("Coins", 2); SettingsStore::SetFloat("Volume", 0.1f); }},
        {"a long string to escape", [] { SettingsStore::SetString("Name", "a name far longer than a short string \"quoted\" \\ tab\t\x01 \xc3\xa9"); }},
        {"invalid UTF-8", [] { SettingsStore::SetString("Name", "bad \xff\xfe byte"); }},
        {"another kind", [] { SettingsStore::SetFloat("Coins", 2.25f); }},
        {"keys that need escaping", [] { SettingsStore::SetInt("Key \"with\" quotes\n", 7); SettingsStore::SetFloat("\xc3\xa9t\xc3\xa9", 1e-7f); }},
        {"a key gone and a new one", [] { SettingsStore::DeleteKey("Name"); SettingsStore::SetInt("A very long key that no short string holds", -3); }},
        {"numbers at their ends", [] { SettingsStore::SetInt("Coins", std::numeric_limits<int>::min()); SettingsStore::SetFloat("Volume", FLT_MAX); }},
        {"everything gone", [] { SettingsStore::DeleteAll(); }},
        {"again after all", [] { SettingsStore::SetInt("Coins", 3); }},
    };
    auto text = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        // Stream buffer iterators take the bytes as they are; reading with >> would drop the
        // whitespace that the layout check depends on.
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const Step& step : steps) {
        step.apply();
        ASSERT_TRUE(SettingsStore::Save()) << step.what;
        const std::string written = text(dir / "settings.json");
        EXPECT_EQ(SettingsStore::Get().Text(), written) << step.what;
        // With exceptions turned off, a parse failure gives a discarded value, so the assertion
        // below can print the step and the text.
        const auto doc = nlohmann::json::parse(written, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << step.what << ": " << written;
        // The library's default object type sorts its keys, so the store must write them in that
        // order too, whatever order they were set in. Invalid bytes are already replaced in the
        // file, so the parsed text dumps to the same bytes.
        EXPECT_EQ(doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace), written) << step.what;
    }
    SettingsStore::Get().Open(dir.string());
    EXPECT_EQ(SettingsStore::GetInt("Coins"), 3);
    EXPECT_FALSE(SettingsStore::HasKey("Name"));
    // Now the entries come from the file and not from sets in this run; a save must work from
    // those too, with one value changed and one key added.
    SettingsStore::Get().Close();
    SettingsStore::Get().Open(dir.string());
    SettingsStore::SetInt("Coins", 4);
    SettingsStore::SetString("Key \"with\" quotes\n", "back");
    ASSERT_TRUE(SettingsStore::Save());
    SettingsStore::Get().Open(dir.string());
    EXPECT_EQ(SettingsStore::GetInt("Coins"), 4);
    EXPECT_EQ(SettingsStore::GetString("Key \"with\" quotes\n"), "back");
}

TEST_F(SettingsStoreTest, CorruptOrTruncatedFileIsReportedKeptAndReplaced) {
    // In turn: cut off in the middle, no JSON at all, valid JSON with an unknown kind of value,
    // and an empty file. The first already shows a Coins entry, yet nothing of it may be taken
    // over.
    const char* bad[] = {"{\"version\":1,\"entries\":{\"Coins\":{\"int\":1", "not json", "{\"entries\": {\"x\": {\"blob\": 1}}}", ""};
    for (const char* text : bad) {
        SettingsStore::Get().Close();
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "settings.json") << text;
        // Cleared just before Open so that the message found below belongs to this text.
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

TEST_F(SettingsStoreTest, SecondCorruptFileKeepsTheCopyOfTheFirst) {
    const char* bad[] = {"first broken file", "second broken file", "third broken file"};
    for (const char* text : bad) {
        // Open moves the broken file aside, so the next one can be written under the same name.
        // The first copy has no number and later ones count from 2, leaving earlier copies
        // untouched.
        std::ofstream(dir / "settings.json") << text;
        SettingsStore::Get().Open(dir.string());
    }
    auto content = [this](const char* name) {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(content("settings.json.corrupt"), "first broken file");
    EXPECT_EQ(content("settings.json.corrupt.2"), "second broken file");
    EXPECT_EQ(content("settings.json.corrupt.3"), "third broken file");
}

TEST_F(SettingsStoreTest, TheStoreNeverHoldsOrWritesWhatItCannotRead) {
    SettingsStore::SetFloat("Coins", 509.0f);
    SettingsStore::SetInt("LevelsCompleted", 4);
    // JSON has no way to write infinity or NaN, so such a value must be refused when it is set;
    // the previous 509 stays.
    for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()}) {
        engine::Log::ClearCapture();
        SettingsStore::SetFloat("Coins", bad);
        EXPECT_EQ(SettingsStore::GetFloat("Coins"), 509.0f) << bad;
        EXPECT_TRUE(engine::Log::Contains("\"Coins\"")) << "the refusal names the key";
    }
    ASSERT_TRUE(SettingsStore::Save());
    SettingsStore::Get().Open(dir.string());
    EXPECT_EQ(SettingsStore::GetFloat("Coins"), 509.0f);
    EXPECT_EQ(SettingsStore::GetInt("LevelsCompleted"), 4);

    // Numbers a float or an int cannot hold are clamped to the nearest they can, the rest stays.
    SettingsStore::Get().Close();
    // 1e39 is above the largest float, about 3.4e38, and 30000000000 is above the largest int,
    // 2147483647. Huge is 2^64 − 1, which would turn into −1 if it were taken as a signed 64-bit
    // number before clamping; it has to end at the int maximum.
    std::ofstream(dir / "settings.json") << R"({"version":1,"entries":{)"
                                         << R"("Coins":{"float":1e39},"Low":{"float":-1e300},)"
                                         << R"("Big":{"int":30000000000},"Huge":{"int":18446744073709551615},)"
                                         << R"("Small":{"int":-30000000000},"LevelsCompleted":{"int":4}}})";
    engine::Log::ClearCapture();
    SettingsStore::Get().Open(dir.string());
    EXPECT_EQ(SettingsStore::GetFloat("Coins"), FLT_MAX);
    EXPECT_EQ(SettingsStore::GetFloat("Low"), -FLT_MAX);
    EXPECT_EQ(SettingsStore::GetInt("Big"), std::numeric_limits<int>::max());
    EXPECT_EQ(SettingsStore::GetInt("Huge"), std::numeric_limits<int>::max());
    EXPECT_EQ(SettingsStore::GetInt("Small"), std::numeric_limits<int>::min());
    EXPECT_EQ(SettingsStore::GetInt("LevelsCompleted"), 4);
    EXPECT_TRUE(engine::Log::Contains("\"Coins\""));
    // Numbers out of range are logged by key but do not make the file corrupt, so the other
    // entries survive and no copy is set aside.
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.json.corrupt"));
    // A new key makes the store differ from its file, so the save has something to write, the
    // clamped values with it.
    SettingsStore::SetInt("Touch", 1);
    ASSERT_TRUE(SettingsStore::Save());
    SettingsStore::Get().Open(dir.string());
    EXPECT_EQ(SettingsStore::GetFloat("Coins"), FLT_MAX) << "what was clamped is written back readable";
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.json.corrupt"));
}

TEST_F(SettingsStoreTest, ASettingsPathThatIsNoFileIsMovedAsideNotWaitedOn) {
    SettingsStore::Get().Close();
    std::filesystem::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "settings.json").c_str(), 0600), 0);
    SettingsStore::Get().Open(dir.string());  // a FIFO opened for reading would wait for a writer
    EXPECT_TRUE(engine::Log::Contains("is not a regular file"));
    // Saving and reading back shows that a regular file has taken the FIFO's place.
    SettingsStore::SetInt("Coins", 3);
    ASSERT_TRUE(SettingsStore::Save());
    SettingsStore::Get().Open(dir.string());
    EXPECT_EQ(SettingsStore::GetInt("Coins"), 3);

    std::filesystem::remove(dir / "settings.json");
    // A directory is the other case: a file cannot be written or renamed over it, so Save can
    // succeed only if Open has cleared the name.
    std::filesystem::create_directories(dir / "settings.json");
    SettingsStore::Get().Open(dir.string());
    SettingsStore::SetInt("Coins", 4);
    EXPECT_TRUE(SettingsStore::Save());
}

}  // namespace
