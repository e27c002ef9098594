/*
 * Drives the audio manager through menu and level scenes and checks which clip its music, effect
 * and trick sources hold. The tests load a scene and run frames before they use
 * AudioManager::instance, since the manager arrives with a scene. That first manager must then
 * outlive later loads, while the copies those scenes bring remove themselves.
 */
#include "run/GameScenario.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

using namespace engine;
using game::AudioManager;

namespace {

class Audio : public gametest::GameScenario {
protected:
    // Gives an empty string when the source or its clip is missing, so a check fails with a
    // readable mismatch instead of dereferencing null.
    static std::string ClipOf(const Ref<AudioSource>& s) { return s && s->clip ? s->clip->name() : std::string(); }
};

TEST_F(Audio, OneManagerSurvivesSceneLoadsAndLaterCopiesRemoveThemselves) {
    Load("MainMenu");
    Frames(2);
    // Kept across the loads below and compared with the instance afterwards, which shows that no
    // later copy took its place.
    AudioManager* first = AudioManager::instance.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ClipOf(first->_musicSource), "Menu_Theme") << "the main menu chooses its theme";
    EXPECT_TRUE(first->_musicSource->isPlaying());

    Load("Level");
    Frames(2);
    Load("Level2");
    Frames(2);
    EXPECT_EQ(AudioManager::instance.Get(), first);
    EXPECT_EQ(FindObjectsOfType<AudioManager>().size(), 1u) << "each level's copy removed itself";
    EXPECT_EQ(ClipOf(first->_musicSource), "Menu_Theme") << "a level leaves the music alone until it starts";
}

TEST_F(Audio, TheLevelStartFromTheMenuScratchesIntoTheLevelThemeAndLiftsTheFilter) {
    Load("MainMenu");
    Frames(2);
    AudioManager* audio = AudioManager::instance.Get();
    // Stages an arrival from the main menu by hand; it has to be in place before StartLevel runs.
    audio->previousScene = "MainMenu";
    audio->previousSceneBuildIndex = 1;
    audio->SwitchToLowPassFilter(0.0f);
    StartLevel();
    EXPECT_EQ(ClipOf(audio->_musicSource), "Level_Theme");
    EXPECT_EQ(ClipOf(audio->_SFXSource), "Record Scratch");
    audio->ChangeCurrentMusic("Level_Theme");  // asked again while it plays: no restart
    EXPECT_TRUE(audio->_musicSource->isPlaying());
    // About 2.7 s at 60 frames a second, so a clip name that is requested late and not found would
    // be in the log too.
    Frames(160);
    EXPECT_FALSE(Log::Contains("Not Found"));
}

TEST_F(Audio, NamedRequestsTricksAndMissingNames) {
    Load("MainMenu");
    Frames(2);
    AudioManager* audio = AudioManager::instance.Get();
    audio->TrickSFX();
    EXPECT_EQ(ClipOf(audio->_trickSource), "Trick_1");
    // Two calls without a check between them: the index stops at the last entry. If it wrapped
    // around, the third call would be back at "Trick_1".
    audio->TrickSFX();
    audio->TrickSFX();
    EXPECT_EQ(ClipOf(audio->_trickSource), "Trick_2") << "two entries play 0, 1, 1";

    // Gives the source a known clip first, so the failed request after it can be seen to leave
    // that clip in place.
    audio->PlaySFX("Locked");
    audio->PlaySFX("Nope");
    EXPECT_TRUE(Log::Contains("Sound Effect: Nope Not Found. Are you sure that's the SFX name?"));
    EXPECT_EQ(ClipOf(audio->_SFXSource), "Locked") << "the last selected clip plays again";
    // An unknown track is only reported; the music already playing must go on.
    audio->ChangeCurrentMusic("Nope");
    EXPECT_TRUE(Log::Contains("Track: Nope Not Found. Are you sure that's the track name?"));
    EXPECT_TRUE(audio->_musicSource->isPlaying());

    audio->_coins.clear();
    audio->CoinSFX();  // an empty list is reported, not indexed
    EXPECT_TRUE(Log::Contains("_coins has no clips"));
}

}  // namespace
