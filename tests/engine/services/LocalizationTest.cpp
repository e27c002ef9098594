// The localisation service over the shipped tables and over broken ones, and labels that follow
// the selected locale.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/services/LocalizedText.h"
#include "engine/services/Localization.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UIFactory.h"

using namespace engine;

namespace {

// The localisation service, world, log capture, settings and content root are all shared by the
// process. Each test therefore starts from a cleared set and puts it back afterwards, so that no
// locale, label or warning leaks into the next.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Get().Clear();
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
        SettingsStore::DeleteAll();
        Localization::Get().Reset();
        // As a world system the service is driven by World::Frame, which is how a started
        // initialisation completes without a direct call.
        World::Get().AddSystem(&Localization::Get());
        Assets::SetContentRoot(PD_CONTENT_DIR);
    }
    void TearDown() override {
        World::Get().RemoveSystem(&Localization::Get());
        Localization::Get().Reset();
        World::Get().Clear();
        // A saved locale would otherwise decide the starting language of the next test.
        SettingsStore::DeleteAll();
        Assets::SetContentRoot(PD_CONTENT_DIR);
        Log::SetEchoToStderr(true);
    }
    static void Frame() { World::Get().Frame(1.0 / 60.0); }
};

}  // namespace

TEST_F(LocalizationTest, EveryShippedLocaleTranslatesEveryKey) {
    Localization& l = Localization::Get();
    l.Initialize();
    // Finishes the loading at once, so the tables can be read without running a frame.
    l.CompleteInitialization();
    ASSERT_EQ(l.availableLocales().size(), 5u);
    const char* codes[] = {"en", "de", "fr", "es", "pt"};
    const char* names[] = {"English", "Deutsch", "Français", "Español", "Português"};
    // The order is checked as well as the content, because a locale can be selected by its
    // position: index 1 has to be German.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(l.availableLocales()[std::size_t(i)].code, codes[i]);
        EXPECT_EQ(l.availableLocales()[std::size_t(i)].name, names[i]);
    }
    const auto* en = l.Table("en");
    ASSERT_NE(en, nullptr);
    EXPECT_EQ(en->at("countdown.go"), "Go!");
    EXPECT_EQ(en->at("countdown.one"), "One!");
    EXPECT_EQ(en->at("end.levelComplete"), "Level {0} Complete!");
    for (const char* code : codes) {
        SCOPED_TRACE(code);
        const auto* t = l.Table(code);
        ASSERT_NE(t, nullptr);
        std::set<std::string> keys, enKeys;
        for (const auto& [k, v] : *t) {
            keys.insert(k);
            EXPECT_FALSE(v.empty()) << k;
            // Placeholders and markup survive translation.
            const auto& english = en->at(k);
            // Only the presence of {0} is compared, so a translation may move it within the
            // sentence.
            EXPECT_EQ(english.find("{0}") != std::string::npos, v.find("{0}") != std::string::npos) << k;
            // Markup is detected by length: tags are parsed away, leaving fewer characters than
            // the source has code points. Plain "Go!" gives 3 < 3, false, so no markup. The source
            // is decoded first because "Já!" is 4 bytes but 3 code points, and a byte count would
            // mistake it for marked-up text.
            EXPECT_EQ(ParseRichText(english, 10, Color::White()).characterCount() < int(DecodeUtf8(english).size()),
                      ParseRichText(v, 10, Color::White()).characterCount() < int(DecodeUtf8(v).size()))
                << k;
        }
        for (const auto& [k, v] : *en) enKeys.insert(k);
        // The loop above walks the translation's own keys, so a key it lacks shows up only in this
        // comparison.
        EXPECT_EQ(keys, enKeys);
    }
    for (const auto& e : Log::Captured()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
}

TEST_F(LocalizationTest, InitialisesAsynchronouslyAndLabelsFollowTheSelectedLocale) {
    Localization& l = Localization::Get();
    World::Get().Frame(1.0 / 60.0);  // an empty world to build in
    Text* label = UI::CreateText("Go", nullptr, "scene text", 40);
    auto* lt = label->gameObject()->AddComponent<LocalizedText>();
    lt->SetKey("countdown.go");
    l.Initialize();
    EXPECT_FALSE(l.initialized());
    EXPECT_EQ(l.selectedLocale(), nullptr);
    EXPECT_EQ(label->text, "scene text") << "until the tables arrive the scene's text stays";
    int completions = 0;
    l.initializationCompleted.Add([&] { ++completions; });
    Frame();  // the next frame start completes it
    EXPECT_TRUE(l.initialized());
    EXPECT_EQ(completions, 1);
    ASSERT_NE(l.selectedLocale(), nullptr);
    EXPECT_EQ(l.selectedLocale()->code, "en");
    EXPECT_EQ(label->text, "Go!");

    // No frame runs between the selection and the checks: the label's text and the stored setting
    // must both have changed by the time the call returns.
    EXPECT_TRUE(l.SetSelectedLocale(1));
    EXPECT_EQ(label->text, "Los!");
    EXPECT_EQ(SettingsStore::GetString(Localization::kSelectedLocaleKey), "de");
    EXPECT_TRUE(l.SetSelectedLocale("pt"));
    EXPECT_EQ(label->text, "Já!");
    // A disabled label does not follow; it catches up when enabled again.
    label->gameObject()->SetActive(false);
    l.SetSelectedLocale("fr");
    EXPECT_EQ(label->text, "Já!");
    label->gameObject()->SetActive(true);
    EXPECT_EQ(label->text, "Partez !");
    // With five locales the valid indices are 0 to 4. A refused index or code returns false and
    // leaves the current selection alone.
    EXPECT_FALSE(l.SetSelectedLocale(9));
    EXPECT_FALSE(l.SetSelectedLocale("xx"));
    EXPECT_EQ(l.selectedLocale()->code, "fr");

    // The next launch restores the choice.
    l.Reset();
    World::Get().AddSystem(&l);
    // The settings were not deleted with the reset, so the stored "fr" wins over the "en" that an
    // empty store gave earlier in this test.
    l.Initialize();
    l.CompleteInitialization();
    EXPECT_EQ(l.selectedLocale()->code, "fr");
}

TEST_F(LocalizationTest, LabelsGetRoomForTheirEntriesAheadWithoutShowingOrWarning) {
    Localization& l = Localization::Get();
    World::Get().Frame(1.0 / 60.0);
    Text* hidden = UI::CreateText("Combo", nullptr, "x", 40);
    auto* lt = hidden->gameObject()->AddComponent<LocalizedText>();
    lt->SetKey("tricks.comboMax");
    // Both labels are inactive before the tables load, so completing the initialisation does not
    // write their entries and the placeholder texts remain.
    hidden->gameObject()->SetActive(false);
    Text* missing = UI::CreateText("Missing", nullptr, "y", 40);
    missing->gameObject()->SetActive(false);
    missing->gameObject()->AddComponent<LocalizedText>()->SetKey("no.such.label");
    l.Initialize();
    l.CompleteInitialization();
    // Drops what loading logged, so the warning check below judges only the call that makes room.
    Log::ClearCapture();

    LocalizedText::KeepRoomForTexts();
    const std::string key = "tricks.comboMax";
    const std::string& entry = l.StringFor(key);
    EXPECT_GE(hidden->text.capacity(), entry.size());
    EXPECT_EQ(hidden->text, "x") << "room only: the label shows its entry when it is enabled";
    EXPECT_FALSE(Log::Contains("no.such.label")) << "a missing entry is warned about when shown, not ahead";
    // Taken after the room is made, since growing a string may move its buffer. An unchanged
    // address after enabling shows that the entry was copied into the existing buffer with no new
    // allocation.
    const char* room = hidden->text.data();
    hidden->gameObject()->SetActive(true);
    EXPECT_EQ(hidden->text, entry);
    EXPECT_EQ(hidden->text.data(), room) << "written into the room made ahead";
}

TEST_F(LocalizationTest, MissingKeysShowTheKeyAndWarnOnce) {
    Localization& l = Localization::Get();
    l.Initialize();
    l.CompleteInitialization();
    EXPECT_EQ(l.GetString("no.such.key"), "no.such.key");
    // The repeat is the point: a warning for each lookup would make the count below 2.
    EXPECT_EQ(l.GetString("no.such.key"), "no.such.key");
    int warnings = 0;
    for (const auto& e : Log::Captured()) warnings += e.text.find("no.such.key") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(LocalizationTest, BrokenTablesAreReportedByFileAndFieldAndTheRestLoads) {
    Assets::SetContentRoot(std::string(PD_UI_FIXTURES) + "/locales-broken");
    Localization& l = Localization::Get();
    l.Initialize();
    l.CompleteInitialization();
    // The survivors are "de" and "en". A bad string costs "en" only that entry, while the
    // unreadable "xx" and the unparsable "fr" are dropped as whole locales.
    ASSERT_EQ(l.availableLocales().size(), 2u);
    EXPECT_EQ(l.selectedLocale()->code, "de") << "the index's default";
    EXPECT_TRUE(Log::Contains("content/locales/en.json: field \"strings.bad\": expected a text"));
    EXPECT_TRUE(Log::Contains("content/locales/xx.json: cannot read the file"));
    EXPECT_TRUE(Log::Contains("content/locales/index.json: field \"locales[3]\": expected a locale code"));
    EXPECT_TRUE(Log::Contains("content/locales/fr.json: not valid JSON"));
    EXPECT_EQ(l.GetString("hud.go"), "Los!");
    l.SetSelectedLocale("en");
    // Selecting "en" shows that its good entries are usable despite the rejected one.
    EXPECT_EQ(l.GetString("menu.play"), "Play");

    // Content without any locales is fine: nothing is available and nothing is an error.
    Log::ClearCapture();
    Assets::SetContentRoot(PD_UI_FIXTURES);
    l.Reset();
    l.Initialize();
    l.CompleteInitialization();
    // Initialisation must still complete with nothing to load, or code waiting for it would wait
    // forever.
    EXPECT_TRUE(l.initialized());
    EXPECT_TRUE(l.availableLocales().empty());
    // The capture was cleared before the second load, so the reports expected from the broken
    // tables do not count here.
    for (const auto& e : Log::Captured()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
}
