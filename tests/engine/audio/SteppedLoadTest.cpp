// Loading and rendering in bounded steps, as the browser build (no threads) does over frames: the
// same library and the same music, sample for sample, whatever the step sizes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioLibrary.h"
#include "engine/audio/AudioLibraryLoader.h"
#include "engine/audio/MusicRender.h"
#include "engine/audio/MusicSequencer.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// A failed ASSERT leaves this helper but not the test that called it, so a loop over clips goes on
// to the next one. The sizes are settled before the samples are compared.
void ExpectSameClip(const AudioClip& a, const AudioClip& b) {
    ASSERT_EQ(a.name(), b.name());
    ASSERT_EQ(a.channels(), b.channels()) << a.name();
    ASSERT_EQ(a.frames(), b.frames()) << a.name();
    // Compared inside EXPECT_TRUE, so a mismatch prints the clip's name and not its samples.
    EXPECT_TRUE(a.samples() == b.samples()) << a.name() << " differs";
}

// Counts the .json files in both folders and their subfolders, as the number of steps the loader
// should need. A missing folder throws and fails the test.
std::size_t DefinitionFiles(const fs::path& content) {
    std::size_t n = 0;
    for (const char* folder : {"assets/sounds", "assets/music"})
        for (const auto& e : fs::recursive_directory_iterator(content / folder))
            if (e.is_regular_file() && e.path().extension() == ".json") ++n;
    return n;
}

TEST(AudioLibraryLoader, OneFilePerStepGivesTheLibraryOfTheOneShotLoad) {
    AudioLibrary oneShot([](int, const std::string&) {});
    oneShot.Load(PD_CONTENT_DIR);
    oneShot.FinishRendering();

    AudioLibraryLoader loader(PD_CONTENT_DIR, [](int, const std::string&) {});
    std::size_t steps = 0;
    float last = loader.progress();
    EXPECT_EQ(last, 0.0f);
    // Step returns true once all is read, so that last call, the mixer's, is not counted in steps
    // and the progress inside the loop stays below 1.
    while (!loader.Step()) {
        ++steps;
        EXPECT_GT(loader.progress(), last) << "every step reads something";
        EXPECT_LT(loader.progress(), 1.0f);
        last = loader.progress();
    }
    EXPECT_EQ(steps, DefinitionFiles(PD_CONTENT_DIR)) << "one definition per step, then the mixer";
    EXPECT_EQ(loader.progress(), 1.0f);
    AudioLibrary stepped([](int, const std::string&) {});
    // Adopt comes after the loop has run the loader to its end, and the music is finished after
    // that, as in the one-shot library.
    stepped.Adopt(loader);
    stepped.FinishRendering();

    // The lists must agree in order as well as content. Stopping here on a difference also keeps
    // the lookups below from dereferencing a clip that one library lacks.
    ASSERT_EQ(stepped.clipNames(), oneShot.clipNames());
    for (const std::string& name : oneShot.clipNames()) ExpectSameClip(*stepped.FindClipByName(name), *oneShot.FindClipByName(name));
    const auto& a = stepped.mixerDefinition();
    const auto& b = oneShot.mixerDefinition();
    // The loop indexes b with a's count, so unequal sizes must stop the test. Groups are compared
    // by name, snapshots and exposed entries by number alone.
    ASSERT_EQ(a.groups.size(), b.groups.size());
    for (std::size_t i = 0; i < a.groups.size(); ++i) EXPECT_EQ(a.groups[i].name, b.groups[i].name);
    ASSERT_EQ(a.snapshots.size(), b.snapshots.size());
    EXPECT_EQ(a.exposed.size(), b.exposed.size());
    // Compares pointers: the path, without its extension, and the name must lead to the same clip
    // object, not to two equal ones.
    EXPECT_EQ(stepped.FindClipByPath("assets/music/menu_theme"), stepped.FindClipByName("Menu_Theme"));
}

// Two bars of two tracks: short notes, a chord, a bar of rest, swing and a ping-pong echo around
// the loop, so every kind of piece comes up.
MusicDefinition SmallPiece() {
    MusicDefinition m;
    m.name = "Small";
    m.tempo = 120;
    m.swing = 0.2f;
    m.bars = 2;  // 4 s
    SynthLayer pluck;
    pluck.wave = SynthWave::Saw;
    pluck.envelope = {0.002f, 0.05f, 0.3f, 0.05f};
    SynthLayer body = pluck;
    body.wave = SynthWave::Sine;
    m.instruments["pluck"] = {pluck, body};
    MusicPattern p{1, {}};
    // One note on each of the bar's 16 steps, the pitch cycling through 220, 440 and 660 Hz. At
    // 120 beats a minute a step lasts 0.125 s.
    for (int step = 0; step < 16; step += 1) p.notes.push_back({float(step), {220.0f * (1 + step % 3)}, 1.0f, 0.8f});
    // The chord falls on step 4 together with that step's single note, so notes overlap in one
    // track.
    p.notes.push_back({4.0f, {330.0f, 440.0f, 550.0f}, 1.0f, 0.6f});
    m.patterns["p"] = p;
    // The tracks take turns: this one plays in the first bar and rests in the second, the next one
    // the other way round.
    m.tracks.push_back({"pluck", {"p", "-"}, -3.0f, -0.3f, {0.3f, 0.4f, 0.3f}});
    m.tracks.push_back({"pluck", {"-", "p"}, 0.0f, 0.4f, {}});
    return m;
}

TEST(MusicRender, StepsOfAnySizeGiveTheSameLoopAndStayWithinTheirBudget) {
    const MusicDefinition music = SmallPiece();
    MusicRender whole(music);
    // A quarter of the largest size_t: enough to finish in one step, with room to add to the
    // budget or double it without wrapping.
    ASSERT_TRUE(whole.Step(~std::size_t{0} / 4));
    const AudioClip expected = whole.Take();
    ASSERT_EQ(expected.frames(), 192000u);
    // The longest note: 0.125 s gate + release, rendered for three pitches of two layers, then added.
    const std::size_t longestNote = 8 * 48000 * 175 / 1000;
    for (std::size_t budget : {std::size_t{1}, std::size_t{997}, std::size_t{1} << 14, std::size_t{1} << 20}) {
        MusicRender render(music);
        int steps = 0;
        while (!render.Step(budget)) {
            ++steps;
            // A step may pass its budget by one longest note, 8 * 8400 frames = 67200 units. For a
            // budget of 1 that is nearly the whole allowance.
            EXPECT_LE(render.lastStepWork(), budget + longestNote) << "budget " << budget << ", step " << steps;
        }
        // Shows that the work is really split. A budget of 16384 must take more than 23 / 3 = 7
        // unfinished steps; the budget of 1 << 20 exceeds the loop's 192000 frames and may need
        // none.
        if (budget < expected.frames()) {
            EXPECT_GT(steps, int(2 * expected.frames() / budget) / 3) << "budget " << budget;
        }
        ExpectSameClip(render.Take(), expected);
    }
    ExpectSameClip(MusicSequencer::Render(music), expected);
}

TEST(MusicRender, TheShippedThemesRenderInPiecesAsInOne) {
    AudioLibraryLoader loader(PD_CONTENT_DIR, [](int, const std::string&) {});
    loader.Run();
    AudioLibrary library([](int, const std::string&) {});
    library.Adopt(loader);
    library.FinishRendering();
    for (const char* file : {"menu_theme", "level_theme"}) {
        const LoadedClip loaded = AudioLibraryLoader::ReadDefinition(fs::path(PD_CONTENT_DIR) / "assets/music" / (std::string(file) + ".json"),
                                                                     std::string("assets/music/") + file);
        // The loop dereferences loaded.music, so a definition without music must stop the test
        // here.
        ASSERT_TRUE(loaded.music);
        MusicRender render(*loaded.music);
        while (!render.Step(std::size_t{1} << 16)) {
        }
        // The library files the clip under the name inside the definition, not under the file's
        // name.
        ExpectSameClip(render.Take(), *library.FindClipByName(loaded.music->name));
    }
}

}  // namespace
}  // namespace engine::test
