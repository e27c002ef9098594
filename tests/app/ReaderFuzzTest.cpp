// Deterministic fuzzing of the readers that take files from outside: every content file the game
// ships, a settings file and an input recording, each damaged many ways by a seeded generator
// (bytes flipped, cut short, out-of-range numbers, invalid UTF-8, deep nesting, values of another
// kind) and read by the reader the game uses for it. A reader may accept the damage or refuse it
// with a content error; nothing else may escape, crash, hang or trip a sanitizer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/EngineSession.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/PoseClip.h"
#include "engine/core/Assets.h"
#include "engine/core/ContentError.h"
#include "engine/core/ContentJson.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/platform/InputRecording.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/services/Localization.h"
#include "engine/timeline/TimelineAsset.h"
#include "engine/ui/Sprite.h"
#include "fuzz/ReaderFuzzEntry.h"
#include "support/JsonMutation.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// Binary mode keeps damaged bytes and line ends as they are. A file that cannot be opened comes
// back as an empty string.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One seeded damage of a file's text.
std::string Mutate(const std::string& text, std::mt19937& rng) {
    // Draws an index from 0 to n - 1. For n == 0 it returns 0 without touching the generator, as n
    // - 1 would wrap around to a huge bound.
    auto pick = [&](std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    static const char* const kInserts[] = {"1e999", "-1e999", "\xff", "\xc3", "[", "]", "{", "}", "\"", ",", "null", "0",
                                           "-0.0", "18446744073709551616", "\"\\u0000\"", "true", "[]", "{}"};
    std::string out = text;
    switch (pick(6)) {
        case 0:  // a flipped byte
            // The mask runs from 1 to 255 and is never 0, so the chosen byte is sure to change.
            if (!out.empty()) out[pick(out.size())] ^= static_cast<char>(1 + pick(255));
            break;
        case 1:  // cut short
            // The new length runs from 0 to the full size, so both an empty file and an undamaged
            // one can come out.
            out.resize(pick(out.size() + 1));
            break;
        case 2:  // something inserted
            out.insert(pick(out.size() + 1), kInserts[pick(std::size(kInserts))]);
            break;
        case 3:  // deep nesting
            // Between 1000 and 100999 opening brackets with no closing ones: a reader that
            // recursed once per bracket could run out of stack here.
            out.insert(pick(out.size() + 1), std::string(1000 + pick(100000), '['));
            break;
        case 4: {  // one value of another kind, where the text is still JSON
            nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
            // Parsing without exceptions marks bad text as discarded; out then still holds the
            // unchanged input, which is returned as it is.
            if (doc.is_discarded()) break;
            static const std::vector<nlohmann::json> kinds{nullptr, -1, 0, 7, 1e30, -1e300, 0.5, "", "x", true,
                                                           nlohmann::json::array(), nlohmann::json::object(),
                                                           nlohmann::json::array({1, "a"}), 2147483648LL};
            // The bound is drawn anew on each pass. The first pass always runs, as 0 <= pick(3)
            // holds for 0, 1 and 2; a second needs a draw of at least 1 and a third a draw of 2,
            // so one to three values are replaced.
            for (int k = 0; k <= static_cast<int>(pick(3)); ++k) testsupport::ReplaceRandomValue(doc, rng, kinds);
            out = doc.dump(1);
            break;
        }
        default: {  // a piece repeated
            // Up to 199 bytes are copied in front of themselves. substr stops at the end of the
            // text, and at == size gives an empty piece, so no draw is out of range.
            const std::size_t at = pick(out.size() + 1), n = pick(200);
            out.insert(at, out.substr(at, n));
            break;
        }
    }
    return out;
}

// Gives each test a running engine on its own copy of the content, since the tests overwrite files
// in place. The folders must exist before StartEngine is given their paths, and TearDown stops the
// engine and closes the settings store before it deletes them.
class ReaderFuzz : public ::testing::Test {
protected:
    fs::path root, content, data;
    void SetUp() override {
        root = fs::temp_directory_path() / ("pd_reader_fuzz_" + std::to_string(::getpid()));
        content = root / "content";
        data = root / "data";
        fs::remove_all(root);
        fs::create_directories(data);
        fs::copy(PD_CONTENT, content, fs::copy_options::recursive);
        Log::SetEchoToStderr(false);
        app::EngineSetup setup;
        setup.contentRoot = content.string();
        setup.dataDir = data.string();
        app::StartEngine(setup);
    }
    void TearDown() override {
        app::StopEngine();
        SettingsStore::Get().Close();
        Log::SetEchoToStderr(true);
        Log::ClearCapture();
        fs::remove_all(root);
    }

    // Reads a content file the way the game does; a content error is an accepted outcome.
    void ReadContent(const std::string& rel) {
        // Clears what earlier cases loaded, so that this case reads the damaged file and not an
        // asset kept from before.
        Assets::Clear();
        Log::ClearCapture();
        // Cuts off the five characters of ".json", as templates are loaded without the extension:
        // "templates/HUD.json" becomes "templates/HUD". Callers must pass a path that ends in
        // ".json".
        const std::string noExt = rel.substr(0, rel.size() - 5);
        try {
            // The first matching prefix wins, so "assets/anim/rider/" has to come before
            // "assets/anim/", or the pose clips would go to the AnimatorController reader. Files
            // under no listed folder are only parsed as content JSON.
            if (rel.starts_with("scenes/")) SceneManager::Get().LoadSceneNow(fs::path(rel).stem().string());
            else if (rel.starts_with("templates/")) Assets::Load<Template>(noExt);
            else if (rel.starts_with("assets/materials/")) Assets::Load<Material>(rel);
            else if (rel.starts_with("assets/meshes/")) Assets::Load<Mesh>(rel);
            else if (rel.starts_with("assets/anim/rider/")) Assets::Load<PoseClip>(rel);
            else if (rel.starts_with("assets/anim/")) Assets::Load<AnimatorController>(rel);
            else if (rel.starts_with("assets/sprites/")) Assets::Load<Sprite>(rel);
            else if (rel.starts_with("assets/timelines/")) Assets::Load<TimelineAsset>(rel);
            else if (rel.starts_with("locales/")) {
                Localization::Get().Initialize();
                Localization::Get().CompleteInitialization();
            }
            else ReadContentJson(rel);
        } catch (const ContentError&) {
        }
    }
};

TEST_F(ReaderFuzz, ShippedContentDamagedManyWays) {
    std::vector<std::string> corpus;
    for (const auto& e : fs::recursive_directory_iterator(content))
        if (e.is_regular_file() && e.path().extension() == ".json") corpus.push_back(fs::relative(e.path(), content).generic_string());
    // Directory iteration has no fixed order, and one generator serves all files in turn. Sorting
    // gives each file the same damage on every run, so a failure can be repeated.
    std::sort(corpus.begin(), corpus.end());
    ASSERT_GT(corpus.size(), 100u);

    std::mt19937 rng(14);
    int cases = 0;
    for (int round = 0; round < 4; ++round) {
        for (const std::string& rel : corpus) {
            // Scenes build whole levels: fewer rounds of them keep the test short.
            if (rel.starts_with("scenes/") && round > 1) continue;
            const fs::path file = content / rel;
            const std::string original = Slurp(file);
            // The temporary stream closes at the end of this statement, so the damage is on disk
            // before ReadContent opens the file.
            std::ofstream(file, std::ios::binary | std::ios::trunc) << Mutate(original, rng);
            SCOPED_TRACE(rel + " in round " + std::to_string(round));
            ReadContent(rel);
            // Puts the file back, so that each case has a single damaged file and a scene that
            // loads other content finds it intact.
            std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
            ++cases;
        }
    }
    EXPECT_GT(cases, 500);
}

TEST_F(ReaderFuzz, SettingsFilesDamagedManyWays) {
    // The store writes the undamaged sample itself, with int, float and string entries, so the
    // mutations start from the format it really saves.
    SettingsStore::Get().Open(data.string());
    SettingsStore::SetFloat("Coins", 509.0f);
    SettingsStore::SetInt("LevelsCompleted", 3);
    SettingsStore::SetFloat("MoveSensitivity", 0.7f);
    SettingsStore::SetString("Name", "Rider");
    ASSERT_TRUE(SettingsStore::Save());
    const std::string good = Slurp(data / "settings.json");
    std::mt19937 rng(1403);
    for (int i = 0; i < 400; ++i) {
        // Deleting the whole folder also removes a settings.json.corrupt left by the previous
        // case.
        fs::remove_all(data);
        fs::create_directories(data);
        std::ofstream(data / "settings.json", std::ios::binary) << Mutate(good, rng);
        SettingsStore::Get().Open(data.string());
        // Whatever was read is written so that it reads back.
        SettingsStore::SetInt("Touched", i);
        ASSERT_TRUE(SettingsStore::Save());
        const std::string written = Slurp(data / "settings.json");
        ASSERT_TRUE(nlohmann::json::accept(written)) << written;
        // The first Open may rightly have set the damaged file aside under this name. Removing it
        // makes the check below speak only for the file the store has just written.
        fs::remove(data / "settings.json.corrupt");
        SettingsStore::Get().Open(data.string());
        ASSERT_EQ(SettingsStore::GetInt("Touched"), i);
        ASSERT_FALSE(fs::exists(data / "settings.json.corrupt"));
    }
}

TEST_F(ReaderFuzz, InputRecordingsDamagedManyWays) {
    const std::string good = R"({"size": [540, 960], "events": [{"frame": 5, "pointer": "down", "x": 270, "y": 480},
        {"frame": 9, "pointer": "move", "x": 300, "y": 480}, {"frame": 12, "pointer": "up", "x": 300, "y": 480},
        {"frame": 30, "key": "back"}]})";
    std::mt19937 rng(1404);
    // Counts the accepted recordings. If every one were refused, the loop would still pass without
    // Feed having run once.
    int loaded = 0;
    for (int i = 0; i < 600; ++i) {
        std::ofstream(root / "in.json", std::ios::binary | std::ios::trunc) << Mutate(good, rng);
        try {
            InputRecording r = InputRecording::Load((root / "in.json").string());
            // The last undamaged event is at frame 30, so feeding frames 0 to 39 also goes past
            // the end of the recording.
            for (long frame = 0; frame < 40; ++frame) r.Feed(frame);
            ++loaded;
        } catch (const ContentError&) {
        }
    }
    EXPECT_GT(loaded, 0);
}

TEST_F(ReaderFuzz, TheFuzzTargetTakesEveryReaderOfItsSeeds) {
    // The libFuzzer target's entry, run over the shipped files under every reader it picks.
    std::mt19937 rng(1405);
    const std::string scratch = (root / "scratch").string();
    for (const auto& e : fs::recursive_directory_iterator(content)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        const std::string text = Slurp(e.path());
        // Every file goes to every reader, once intact and once damaged, so most pairs do not fit
        // and are expected to be refused. The test has no expectation of its own: it passes when
        // ReadOne returns each time.
        for (std::uint8_t reader = 0; reader < static_cast<std::uint8_t>(readerfuzz::Reader::Count); ++reader) {
            for (const std::string& input : {text, Mutate(text, rng)}) {
                // Builds the input in the layout ReadOne takes: the reader's number in the first
                // byte, then the text.
                std::string bytes(1, static_cast<char>(reader));
                bytes += input;
                readerfuzz::ReadOne(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), scratch);
            }
        }
    }
}

}  // namespace
