/*
 * Builds scenes from JSON text, looks up their audio sources and plays them through the installed
 * audio service; faulty content has to end in a ContentError that says where the fault is. World,
 * assets and service are shared by the whole process, so the fixture resets them around each of
 * its tests. The read-ahead test stands outside the fixture: it installs and shuts down the
 * service itself, and compares the error text of successive installs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Assets.h"
#include "engine/core/ContentError.h"
#include "engine/core/ContentJson.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

class AudioSourceComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        World::Get().Clear();
        Assets::Clear();
        Assets::SetContentRoot(PD_CONTENT_DIR);
        AudioService::Install(PD_CONTENT_DIR, true, "");
    }
    // The world goes first, while clips and mixer still exist, so that no scene object holding an
    // audio source is left when the service shuts down.
    void TearDown() override {
        World::Get().Clear();
        Assets::Clear();
        AudioService::Shutdown();
        Log::SetEchoToStderr(true);
    }
};

TEST_F(AudioSourceComponentTest, ContentAuthoredSourcePlaysItsClipThroughTheRunningMixer) {
    Scene* scene = World::Get().CreateScene("Sound", 0);
    SceneBuild build(json::parse(R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioSource", "fields": {
        "clip": "assets/sounds/coin_1", "volume": 0.5, "output": "assets/mixer/Main#SFX"}}]}]})"),
                     "scenes/Sound.json", scene);
    build.Step(10);
    World::Get().ActivateScene(scene);
    auto* source = GameObject::Find("Speaker")->GetComponent<AudioSource>();
    ASSERT_TRUE(source->clip);
    EXPECT_EQ(source->clip, Assets::Load<AudioClip>("assets/sounds/coin_1")) << "one clip, shared by every field naming it";
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying()) << "a disabled source is silent";
}

TEST_F(AudioSourceComponentTest, UnknownSoundsAndMixerPartsAreContentErrors) {
    // An unknown clip, an unknown group of a known mixer, and a mixer path without the part after
    // '#' that names the group.
    const char* bad[] = {R"({"clip": "assets/sounds/nope"})", R"({"output": "assets/mixer/Main#Drums"})", R"({"output": "assets/mixer/Main"})"};
    for (const char* fields : bad) {
        Scene* scene = World::Get().CreateScene("Bad", 0);
        try {
            SceneBuild build(json::parse(std::string(R"({"objects": [{"name": "S", "components": [{"type": "AudioSource", "fields": )") +
                                         fields + "}]}]}"),
                             "scenes/Bad.json", scene);
            build.Step(10);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // test, so the scene is still unloaded and the remaining cases run.
            ADD_FAILURE() << fields;
        } catch (const ContentError& e) {
            // The scene was passed as "scenes/Bad.json"; the message has to put "content/" before
            // it and then name object and component.
            EXPECT_NE(std::string(e.what()).find("content/scenes/Bad.json: object \"S\", component \"AudioSource\""), std::string::npos) << e.what();
        }
        World::Get().UnloadScene(scene);
    }
}

// The clip library read ahead while the window opens: the install takes it when it is of the same
// folder (its clips play), reads afresh when it is not, and a bad definition read ahead stops the
// install with the same message as one read there.
TEST(AudioServiceReadAhead, TheInstallTakesTheLibraryOfItsFolderAndItsErrors) {
    namespace stdfs = std::filesystem;
    const stdfs::path bad = stdfs::temp_directory_path() / ("pd_audio_read_ahead_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    stdfs::create_directories(bad / "assets/sounds");
    // The layer has a wave but no freq, which is the one error expected below. The temporary
    // stream closes at the end of this statement, so the file is complete before it is read.
    std::ofstream(bad / "assets/sounds/a.json") << R"({"name": "A", "type": "synth", "layers": [{"wave": "sine"}]})";
    auto installError = [](const std::string& dir) {
        try {
            AudioService::Install(dir, true, "");
        } catch (const ContentError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    const std::string direct = installError(bad.string());
    ASSERT_NE(direct.find("a.json: field 'layers[0].freq': missing"), std::string::npos) << direct;

    // This call is outside the try block, so the error must wait for the install and come out
    // there.
    AudioService::Prefetch(bad.string());
    EXPECT_EQ(installError(bad.string()), direct);

    AudioService::Prefetch(bad.string());  // another folder is installed: this one is not taken
    EXPECT_EQ(installError(PD_CONTENT_DIR), "");
    ASSERT_NE(AudioService::system(), nullptr);
    EXPECT_NE(AudioService::system()->library().FindClipByName("Coin_1"), nullptr);

    AudioService::Prefetch(PD_CONTENT_DIR);
    EXPECT_EQ(installError(PD_CONTENT_DIR), "");
    ASSERT_NE(AudioService::system(), nullptr);
    EXPECT_GT(AudioService::system()->library().clipCount(), 0u);
    EXPECT_NE(AudioService::system()->library().FindClipByPath("assets/music/menu_theme"), nullptr);
    // No fixture cleans up after this test, so the service is shut down here.
    AudioService::Shutdown();
    stdfs::remove_all(bad);
}

}  // namespace
