// The five authored levels after the tutorial, each played by the autopilot headless: it wins at
// the goal within two minutes of play, without an error or warning line, for every seed tried. An
// authored level is the same slope for every seed (the seed only varies looks), so two seeds show
// the win does not hang on one.
#include <string>
#include <tuple>
#include <vector>

#include "autopilot/AutopilotRun.h"

using namespace autopilottest;

namespace {

constexpr long kTwoMinutesAndStart = 2 * 3600 + 600;

class AuthoredLevel : public ::testing::TestWithParam<std::tuple<std::string, unsigned long long>> {};

TEST_P(AuthoredLevel, IsWonAtTheGoal) {
    const auto [scene, seed] = GetParam();
    if (kUnderSanitizers && seed != 1) GTEST_SKIP() << kReleaseOnlySweep;
    RunFolder folder("level_" + scene + "_" + std::to_string(seed));
    const auto trace = RunWithAutopilot(folder, scene, kTwoMinutesAndStart, -1.0f, "", seed);
    EXPECT_EQ(GameOverIndex(trace), -1);
    long won = -1;
    for (std::size_t i = 0; i < trace.size() && won < 0; ++i)
        if (trace[i].value("isWin", false)) won = static_cast<long>(i);
    ASSERT_GE(won, 0) << scene << " not won in " << trace.size() << " frames";
    // A level lasts a minute or two of play.
    const double seconds = trace[std::size_t(won)]["time"].get<double>();
    EXPECT_GT(seconds, 60.0) << scene;
    EXPECT_LT(seconds, 125.0) << scene;
    EXPECT_GT(trace[std::size_t(won)]["coins"].get<int>(), 50) << scene;
    EXPECT_EQ(BadLogLines(trace), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Levels, AuthoredLevel,
                         ::testing::Combine(::testing::Values(std::string("MorningRun"), std::string("NoonBowl"), std::string("SunsetRidge"),
                                                              std::string("SnowfallPass"), std::string("MoonlitDescent")),
                                            ::testing::Values(1ull, 2ull)),
                         [](const auto& param) { return std::get<0>(param.param) + "_seed" + std::to_string(std::get<1>(param.param)); });

}  // namespace
