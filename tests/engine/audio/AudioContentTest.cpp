// The shipped content, the content formats and their errors, and the decoders.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include <string>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "AudioTestSupport.h"
#include "engine/audio/AudioContentError.h"
#include "engine/audio/AudioDecoders.h"
#include "engine/audio/AudioLibrary.h"
#include "engine/audio/AudioLibraryLoader.h"
#include "engine/audio/MusicSequencer.h"
#include "engine/audio/capture/WavWriter.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// Loaded on first use and then shared by the tests in this process, since rendering the music for
// each of them would be slow. FinishRendering comes before the return, so that tests read samples
// after the rendering is done. The logger swallows messages; a failed load still shows up as an
// exception.
const AudioLibrary& Shipped() {
    static const AudioLibrary library = [] {
        AudioLibrary l([](int, const std::string&) {});
        l.Load(PD_CONTENT_DIR);
        l.FinishRendering();
        return l;
    }();
    return library;
}

// Takes the first channel and does not mix the channels down. Samples are interleaved, so in a
// stereo clip frame i is found at index 2 * i.
std::vector<float> Mono(const AudioClip& c) {
    const std::vector<float> all = c.samples();
    std::vector<float> m(c.frames());
    for (std::size_t i = 0; i < c.frames(); ++i) m[i] = all[i * static_cast<std::size_t>(c.channels())];
    return m;
}

TEST(AudioContent, EveryNameTheGameAsksForExistsAndSounds) {
    const AudioLibrary& lib = Shipped();
    // With the loops below this makes 24 names: 7 single ones, 4 families of 3 variants, and 5
    // trick chimes.
    std::vector<std::string> wanted = {"Menu_Theme", "Level_Theme", "Startup", "Record Scratch", "Fail", "Celebration", "Locked"};
    for (const char* family : {"Coin_", "TreeHit_", "RockHit_", "Land_"})
        for (int i = 1; i <= 3; ++i) wanted.push_back(family + std::to_string(i));
    for (int i = 1; i <= 5; ++i) wanted.push_back("Trick_" + std::to_string(i));
    for (const auto& name : wanted) {
        const AudioClip* clip = lib.FindClipByName(name);
        ASSERT_NE(clip, nullptr) << name;
        const auto x = Mono(*clip);
        float peak = 0;
        for (float v : x) peak = std::max(peak, std::abs(v));
        // The lower bound catches a clip that exists but is practically silent, the upper one a
        // clip that goes beyond full scale. Both look at the first channel.
        EXPECT_GT(peak, 0.1f) << name;
        EXPECT_LE(peak, 1.0f) << name;
        if (name.ends_with("_Theme")) {
            EXPECT_GT(clip->length(), 15.0f) << name;
            EXPECT_EQ(clip->channels(), 2);
        } else {
            EXPECT_LT(clip->length(), 3.0f) << name;
            // A one-shot that stops or starts away from zero makes a click. The start is allowed
            // more, 0.05 against 0.001, which leaves room for a sharp attack.
            EXPECT_LT(std::abs(x.back()), 1e-3f) << name << " ends in silence";
            EXPECT_LT(std::abs(x.front()), 0.05f) << name << " starts without a click";
        }
    }
    // Lookups by path ignore letter case, a leading "content/" and the ".json" ending. Pointers
    // are compared, so both ways must reach the same clip object. An unknown name gives null and
    // does not throw.
    EXPECT_EQ(lib.FindClip("assets/sounds/coin_1"), lib.FindClipByName("Coin_1"));
    EXPECT_EQ(lib.FindClip("content/assets/music/level_theme.json"), lib.FindClipByName("Level_Theme"));
    EXPECT_EQ(lib.FindClip("Coin_9"), nullptr);
}

TEST(AudioContent, VariantsDifferAndTricksEscalateInPitch) {
    const AudioLibrary& lib = Shipped();
    for (const char* family : {"Coin_", "TreeHit_", "RockHit_", "Land_"}) {
        const auto a = Mono(*lib.FindClipByName(std::string(family) + "1"));
        const auto b = Mono(*lib.FindClipByName(std::string(family) + "2"));
        // Variants may differ in length, so the mean difference covers the part they share.
        // Dividing by n keeps the threshold independent of how long that part is.
        const std::size_t n = std::min(a.size(), b.size());
        double diff = 0;
        for (std::size_t i = 0; i < n; ++i) diff += std::abs(a[i] - b[i]);
        EXPECT_GT(diff / static_cast<double>(n), 1e-3) << family << " variants must not be copies";
    }
    // The lowest strong partial of each trick chime rises from one to the next.
    double previous = 0;
    for (int i = 1; i <= 6; ++i) {
        const auto x = Mono(*lib.FindClipByName("Trick_" + std::to_string(i)));
        const auto spectrum = PowerSpectrum(x);
        double bestHz = 0, best = 0;
        for (std::size_t k = 0; k < spectrum.size(); ++k) {
            const double hz = BinHz(k);
            // Picks the strongest bin between 400 and 1200 Hz, which keeps low thumps and high
            // overtones out of the comparison. If nothing sounds in that band, bestHz stays 0 and
            // the check below fails.
            if (hz > 400 && hz < 1200 && spectrum[k] > best) best = spectrum[k], bestHz = hz;
        }
        EXPECT_GT(bestHz, previous) << "Trick_" << i;
        previous = bestHz;
    }
}

TEST(AudioContent, ThemesLoopWithoutGapOrClickAtTheSeam) {
    for (const char* name : {"Menu_Theme", "Level_Theme"}) {
        const AudioClip& theme = *Shipped().FindClipByName(name);
        // Play across the seam on a looping source and look at the mix there.
        Rig rig;
        AudioPlayer music(rig.mixer);
        music.clip = &theme;
        music.loop = true;
        music.outputAudioMixerGroup = rig.group("Music");
        music.Play();
        const std::size_t seam = theme.frames();
        // One second past the end of the clip, so the mix holds the whole first pass and the
        // beginning of the second.
        rig.capture.RenderFrames(seam + 48000);
        const auto mix = Left(rig.capture.samples(), 0, seam + 48000);
        std::vector<float> slopes;
        for (std::size_t i = 1; i < seam; ++i) slopes.push_back(std::abs(mix[i] - mix[i - 1]));
        std::sort(slopes.begin(), slopes.end());
        // The 99.9th percentile of the sample-to-sample steps in the first pass: of 1,000,000
        // steps, about 1,000 are larger. The music thus sets its own limit for what counts as a
        // click, and a few hard drum hits do not raise it as the maximum would.
        const float ordinary = slopes[slopes.size() * 999 / 1000];
        EXPECT_LE(std::abs(mix[seam] - mix[seam - 1]), ordinary) << name << ": the step across the seam is an ordinary step";
        // The same comparison on the clip itself, without the mixer in between. Index 2 * (seam -
        // 1) is the left sample of the last stereo frame.
        EXPECT_LE(std::abs(theme.sample(0) - theme.sample(2 * (seam - 1))), ordinary) << name;
        // No gap: the 50 ms on either side of the seam are as loud as the music usually is.
        auto rms = [&](std::size_t from) {
            // 2400 frames are 50 ms at 48 kHz. The window starting at the seam stays inside the
            // extra second rendered above.
            return std::sqrt(Energy(std::vector<float>(mix.begin() + static_cast<std::ptrdiff_t>(from), mix.begin() + static_cast<std::ptrdiff_t>(from + 2400))) / 2400);
        };
        const double overall = std::sqrt(Energy(std::vector<float>(mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(seam))) / static_cast<double>(seam));
        EXPECT_GT(rms(seam - 2400), 0.3 * overall) << name;
        EXPECT_GT(rms(seam), 0.3 * overall) << name;
        // The source is past the clip's end by now; without looping it would have finished.
        EXPECT_TRUE(music.isPlaying());
    }
}

TEST(MusicSequencer, RenderingInIdleTimeGivesTheSameClipAndStopsWhenAsked) {
    MusicDefinition m;
    m.name = "idle";
    m.tempo = 120;
    m.bars = 1;
    SynthLayer tone;
    tone.wave = SynthWave::Square;
    tone.envelope = {0.001f, 0.01f, 1.0f, 0.2f};
    m.instruments["tone"] = {tone};
    // A bar at tempo 120 lasts 2 s and has 16 steps of 0.125 s, so the notes begin at 0 s and 1 s.
    m.patterns["p"] = {1, {{0.0f, {220.0f}, 1.0f, 1.0f}, {8.0f, {330.0f}, 1.0f, 1.0f}}};
    m.tracks.push_back({"tone", {"p"}, 0.0f, 0.0f, {}});
    const AudioClip plain = MusicSequencer::Render(m);
    // Atomic because the render can run on another thread while the caller sets the flag.
    std::atomic<bool> stop{false};
    // No time at all: made at once on the calling thread; a minute: the idle thread's own render.
    for (const auto limit : {std::chrono::milliseconds(0), std::chrono::milliseconds(60000)}) {
        const AudioClip idle = MusicSequencer::RenderInIdleTime(m, stop, limit);
        // Compared exactly, without tolerance: where and when a piece is rendered must not change
        // a single sample.
        EXPECT_EQ(idle.samples(), plain.samples()) << limit.count();
    }
    // Set before the calls, so both the immediate and the threaded path have to notice it and
    // throw, and neither may return a partial clip.
    stop = true;
    for (const auto limit : {std::chrono::milliseconds(0), std::chrono::milliseconds(60000)})
        EXPECT_THROW(MusicSequencer::RenderInIdleTime(m, stop, limit), MusicSequencer::Stopped) << limit.count();
}

TEST(MusicSequencer, TailsPastTheLoopEndWrapOntoItsStart) {
    MusicDefinition m;
    m.name = "wrap";
    m.tempo = 120;
    m.bars = 1;  // 2 s
    SynthLayer tone;
    tone.wave = SynthWave::Sine;
    tone.envelope = {0.001f, 0.01f, 1.0f, 0.6f};
    m.instruments["tone"] = {tone};
    // Step 15 begins at 1.875 s, so the note reaches the loop's end at 2 s and its release runs to
    // about 2.6 s. The part past the end belongs in the first 0.6 s of the loop.
    m.patterns["p"] = {1, {{15.0f, {440.0f}, 1.0f, 1.0f}}};  // last step, with a 0.6 s release
    m.tracks.push_back({"tone", {"p"}, 0.0f, 0.0f, {}});
    const AudioClip clip = MusicSequencer::Render(m);
    // 2 s at 48 kHz. The tail must not lengthen the clip, or the loop would fall out of time. The
    // test stops here on a mismatch because the windows below rely on this length.
    ASSERT_EQ(clip.frames(), 96000u);
    const auto start = Left(clip.samples(), 0, 9600);
    // From 1.0 s to 1.2 s, after the wrapped tail has ended and before the note starts, so exact
    // silence is expected. The window at the start, 0 to 0.2 s, would be silent too if the tail
    // were cut off.
    const auto middle = Left(clip.samples(), 48000, 57600);
    EXPECT_GT(Energy(start), 10.0) << "the release sounds at the loop's start";
    EXPECT_EQ(Energy(middle), 0.0);
    // A full-scale 440 Hz sine moves at most 2 * pi * 440 / 48000 = 0.058 per frame, so 0.06
    // allows an ordinary step across the seam and nothing larger.
    EXPECT_LT(std::abs(clip.samples()[0] - clip.samples()[2 * (clip.frames() - 1)]), 0.06f);
}

TEST(MusicSequencer, NoteNames) {
    EXPECT_FLOAT_EQ(MusicSequencer::NoteHz("A4"), 440.0f);
    // Nine semitones below A4: 440 * 2^(-9/12) = 261.626.
    EXPECT_NEAR(MusicSequencer::NoteHz("C4"), 261.626f, 0.01f);
    EXPECT_NEAR(MusicSequencer::NoteHz("F#2"), MusicSequencer::NoteHz("Gb2"), 1e-3f);
    // The minus sign belongs to the octave. B-1 lies 58 semitones below A4, which gives 15.434 Hz.
    EXPECT_NEAR(MusicSequencer::NoteHz("B-1"), 15.434f, 0.01f);
    // A malformed name yields 0 and no exception, so callers have to test for 0 themselves.
    // Trailing characters count as malformed, as in "A4x".
    for (const char* bad : {"", "H4", "A", "C#", "A4x"}) EXPECT_EQ(MusicSequencer::NoteHz(bad), 0.0f) << bad;
}

// A content folder made for one case.
struct ContentFolder {
    fs::path root;
    // Leftovers of an aborted run are deleted first, otherwise old files would be loaded along
    // with the new ones. The path depends on the name alone, so two folders of the same name must
    // not exist at once.
    explicit ContentFolder(const std::string& name) : root(fs::temp_directory_path() / ("pd_audio_" + name)) {
        fs::remove_all(root);
        fs::create_directories(root / "assets/sounds");
        fs::create_directories(root / "assets/music");
        fs::create_directories(root / "assets/mixer");
    }
    ~ContentFolder() { fs::remove_all(root); }
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // load follows. Writing the same path again replaces the file.
    void Write(const std::string& rel, const std::string& text) const { std::ofstream(root / rel) << text; }
    // Turns the outcome into a string that can be compared. "loaded" occurs in none of the
    // expected messages, so bad content that is accepted fails its case. Other exception types
    // pass through.
    std::string LoadError() const {
        AudioLibrary lib([](int, const std::string&) {});
        try {
            lib.Load(root);
        } catch (const AudioContentError& e) {
            return e.what();
        }
        return "loaded";
    }
    // The same load one file per step, as a build without threads makes it.
    std::string SteppedLoadError() const {
        // Step returns true once the load is complete, and errors come out of the Step call that
        // meets them.
        AudioLibraryLoader loader(root);
        try {
            while (!loader.Step()) {
            }
        } catch (const AudioContentError& e) {
            return e.what();
        }
        return "loaded";
    }
};

// Valid by itself. It sits beside each bad file, which shows that one broken file is enough to
// fail a load, and its name "Blip" is what the duplicate-name case collides with.
const char* const kGoodSound = R"({"name": "Blip", "type": "synth", "layers": [{"wave": "square", "freq": 880}]})";

struct BadContentCase {
    const char* file;
    const char* text;
    const char* expected;  // part of the message
};

TEST(AudioLibrary, BadContentIsOneErrorNamingFileAndField) {
    // The misspellings 'sqaure' and 'atack' are the input under test. The 3072 s comes from 256
    // bars * 4 beats * 60 / 20. The case with the note "H9" also names an instrument "j" that is
    // not defined, yet expects the note to be reported, so patterns have to be checked before
    // tracks.
    const BadContentCase cases[] = {
        {"assets/sounds/coin_1.json", R"({"name": "Coin_1", "type": "synth", "layers": [{"wave": "sqaure", "freq": 880}]})",
         "coin_1.json: field 'layers[0].wave': expected one of sine, triangle, square, saw, noise, pink"},
        {"assets/sounds/a.json", R"({"name": "A", "type": "synth", "layers": [{"wave": "sine", "freq": 880, "atack": 1}]})",
         "a.json: field 'layers[0].atack': unknown field"},
        {"assets/sounds/a.json", R"({"name": "A", "type": "synth", "layers": [{"wave": "sine"}]})", "a.json: field 'layers[0].freq': missing"},
        {"assets/sounds/a.json", R"({"name": "A", "type": "synth", "layers": [{"wave": "sine", "freq": [[0.5, 100], [0.1, 200]]}]})",
         "field 'layers[0].freq': points must be in time order"},
        {"assets/sounds/a.json", R"({"name": "A", "type": "synth", "layers": [{"freq": 100, "envelope": {"sustain": 3}}]})",
         "field 'layers[0].envelope.sustain': expected a number from 0 to 1"},
        {"assets/sounds/a.json", R"({"type": "synth", "layers": []})", "a.json: field 'name': missing"},
        {"assets/sounds/a.json", R"({"name": "A", "type": "sampler"})", "a.json: field 'type': expected one of synth, music, file"},
        {"assets/sounds/a.json", R"({"name": "A", "type": "synth", "layers": [)", "a.json: not valid JSON: [json.exception.parse_error"},
        {"assets/sounds/a.json", R"({"name": "A", "type": "file", "file": "missing.ogg"})", "missing.ogg: cannot be read"},
        {"assets/sounds/b.json", R"({"name": "Blip", "type": "synth", "layers": [{"freq": 100}]})", "field 'name': 'Blip' is already used by"},
        {"assets/music/m.json",
         R"({"name": "M", "type": "music", "bars": 2, "instruments": {"i": {"layers": [{}]}}, "patterns": {"p": {"bars": 1}}, "tracks": [{"instrument": "i", "sequence": ["p"]}]})",
         "m.json: field 'tracks[0].sequence': lasts 1 bars; the loop is 2 bars"},
        {"assets/music/m.json",
         R"({"name": "M", "type": "music", "bars": 1, "instruments": {"i": {"layers": [{}]}}, "patterns": {"p": {"grid": {"C2": "x..."}}}, "tracks": [{"instrument": "i", "sequence": ["p"]}]})",
         "field 'patterns.p.grid.C2': expected 16 steps, found 4"},
        {"assets/music/m.json",
         R"({"name": "M", "type": "music", "bars": 1, "instruments": {"i": {"layers": [{}]}}, "patterns": {"p": {"notes": [[0, "H9", 1]]}}, "tracks": [{"instrument": "j", "sequence": ["p"]}]})",
         "field 'patterns.p.notes[0]': expected a note name"},
        {"assets/music/m.json",
         R"({"name": "M", "type": "music", "tempo": 20, "bars": 256, "instruments": {}, "patterns": {}, "tracks": []})",
         "m.json: field 'bars': the loop lasts 3072 s at this tempo; at most 120 s"},
        {"assets/sounds/a.json", R"({"name": "A", "type": "synth", "layers": [{"freq": 100, "length": 40}]})",
         "a.json: field 'layers': the sound lasts"},
        {"assets/mixer/Main.json", R"({"groups": [{"name": "Master"}, {"name": "Music", "parent": "Radio"}]})",
         "Main.json: mixer 'Main': group 'Music': field 'parent': no group 'Radio'"},
    };
    for (const auto& c : cases) {
        // Made anew in each round and removed at its end, so a bad file cannot carry over into the
        // next case.
        ContentFolder folder("bad");
        folder.Write("assets/sounds/blip.json", kGoodSound);
        folder.Write(c.file, c.text);
        const std::string error = folder.LoadError();
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
        // The whole message is compared, not a part of it. Both loads read the same folder, so
        // even the paths in the text have to agree.
        EXPECT_EQ(folder.SteppedLoadError(), error) << "a load in steps reports the same error";
    }
}

TEST(AudioLibrary, FailedLoadKeepsWhatWasLoaded) {
    ContentFolder folder("keep");
    folder.Write("assets/sounds/blip.json", kGoodSound);
    AudioLibrary lib([](int, const std::string&) {});
    lib.Load(folder.root);
    ASSERT_NE(lib.FindClipByName("Blip"), nullptr);
    // An opened and never closed object, which fails as JSON. The good file is still there, so a
    // load that replaced clips as it went along could lose or change what it had before failing.
    folder.Write("assets/sounds/zz.json", "{");
    EXPECT_THROW(lib.Load(folder.root), AudioContentError);
    EXPECT_NE(lib.FindClipByName("Blip"), nullptr);
}

TEST(AudioDecoders, WavInEveryWrittenFormatRoundTrips) {
    const AudioClip tone = Sine(1000.0f, 0.1f, 0.5f);
    std::vector<float> stereo;
    // The right channel is the negated left one, so swapped or duplicated channels would be
    // noticed.
    for (std::size_t i = 0; i < tone.frames(); ++i) stereo.insert(stereo.end(), {tone.sample(i), -tone.sample(i)});
    for (WavFormat format : {WavFormat::Int16, WavFormat::Float32}) {
        // The process id keeps test processes running side by side from writing to the same file.
        const fs::path path = fs::temp_directory_path() / ("pd_audio_roundtrip_" + std::to_string(::getpid()) + ".wav");
        WavWriter w;
        ASSERT_TRUE(w.Open(path.string(), format, 2, kAudioSampleRate));
        // The count is in frames, not samples: the buffer holds twice as many floats.
        w.Write(stereo.data(), tone.frames());
        // Closed before the file is read back, so that buffered data and the final header are on
        // disk.
        ASSERT_TRUE(w.Close());
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const AudioClip back = DecodeWav(bytes, "back", path.string());
        ASSERT_EQ(back.frames(), tone.frames());
        ASSERT_EQ(back.channels(), 2);
        // The tone repeats after 48 frames and 97 is 2 * 48 + 1, so successive checks move through
        // its phases and do not keep hitting the same one. The tolerance of 1e-4 leaves room for
        // 16-bit rounding, whose step is about 3e-5.
        for (std::size_t i = 0; i < back.frames(); i += 97) {
            EXPECT_NEAR(back.sample(2 * i), stereo[2 * i], 1e-4f);
            EXPECT_NEAR(back.sample(2 * i + 1), stereo[2 * i + 1], 1e-4f);
        }
        fs::remove(path);
    }
}

TEST(AudioDecoders, OggVorbisAt44k1IsResampledTo48k) {
    std::ifstream in(fs::path(PD_AUDIO_FIXTURES) / "tone_440hz_44k1.ogg", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const AudioClip clip = DecodeOggVorbis(bytes, "tone", "tone_440hz_44k1.ogg");
    EXPECT_EQ(clip.channels(), 1);
    // Samples merely relabelled as 48 kHz would last 0.25 * 44.1 / 48 = 0.23 s and sound at 479
    // Hz. The first misses this tolerance, the second the band from 430 to 450 Hz.
    EXPECT_NEAR(clip.length(), 0.25f, 0.01f);
    const std::vector<float> mono = clip.samples();
    EXPECT_GT(BandPower(mono, 430, 450), 1000 * BandPower(mono, 600, 5000)) << "still 440 Hz after resampling";
}

TEST(AudioDecoders, GarbageIsAContentErrorNotACrash) {
    // Nothing at all; a RIFF header with no chunks; a "fmt " chunk that claims 0x7fffffff bytes
    // and holds two; and an Ogg page mark followed by junk. The claimed size must not be used for
    // reading or allocating before it is compared with what is there. Both decoders get each
    // input, so each also meets the other's format.
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {},
        {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
        {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 0xff, 0xff, 0xff, 0x7f, 1, 0},
        {'O', 'g', 'g', 'S', 1, 2, 3},
    };
    for (const auto& bytes : inputs) {
        EXPECT_THROW(DecodeWav(bytes, "x", "x.wav"), AudioContentError);
        EXPECT_THROW(DecodeOggVorbis(bytes, "x", "x.ogg"), AudioContentError);
    }
}

}  // namespace
}  // namespace engine::test

TEST(AudioLibrary, ContentAssembledFromLinkedFoldersKeepsItsAssetPaths) {
    // Test fixtures link shared content folders in instead of copying them.
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("pd_audio_links_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "assets");
    // Just the sounds folder is a link; "assets" above it is a real directory. Asset paths have to
    // be formed from the path as walked, since resolving the link first would place the files
    // outside dir.
    fs::create_directory_symlink(fs::path(PD_CONTENT_DIR) / "assets/sounds", dir / "assets/sounds");
    engine::AudioLibrary lib;
    lib.Load(dir);
    EXPECT_NE(lib.FindClip("assets/sounds/coin_1"), nullptr);
    EXPECT_NE(lib.FindClip("Coin_1"), nullptr);
    // Deletes the link itself and does not follow it, so the shipped sounds stay where they are.
    fs::remove_all(dir);
}
