/*
 * Drives the example component through one launch and a second one, with a counting number source
 * in place of a random one. Start logs the stored scores, draws two new ones and saves them, then
 * Update counts frame time until it draws and saves two more.
 */
#include "SavelibTestSupport.h"

#include "savelib/Quillvault.h"
#include "savelib/QuillvaultState.h"
#include "savelib/example/QuillvaultExampleScores.h"

namespace savelib::test {
namespace {

using Q = Quillvault;
using ExampleTest = StoreTest;

TEST_F(ExampleTest, SavesScoresAtStartAndAgainAfterFiveSeconds) {
    int draws = 0;
    QuillvaultExampleScores example([&](int min, int max) {
        EXPECT_EQ(min, 0);
        EXPECT_EQ(max, 128);
        // Successive draws give 100, 101, 102 and 103, so each logged score shows which draw it
        // came from.
        return 100 + draws++;
    });
    example.Start();
    EXPECT_TRUE(Host().Logged("Score1: 0"));
    EXPECT_TRUE(Host().Logged("Score2: 0"));
    EXPECT_TRUE(Host().Logged("Added a new KEY: Score1 with VALUE: 100"));
    EXPECT_TRUE(Host().Logged("Added a new KEY: Score2 with VALUE: 101"));
    EXPECT_TRUE(Host().Logged("Wait for value changes - Used for testing the Data Inspector "));
    EXPECT_TRUE(std::filesystem::exists(SavePath("PDPLAYER")));
    EXPECT_TRUE(example.Waiting());

    // 299 frames of 1/60 s make about 4.98 s. The last step of 1/30 s takes the total to about
    // 5.02 s, clear of rounding on either side.
    for (int frame = 0; frame < 299; ++frame) example.Update(1.0f / 60.0f);
    EXPECT_EQ(draws, 2) << "still waiting just short of five seconds";
    example.Update(0.0f);  // paused frames do not count
    EXPECT_EQ(draws, 2);
    example.Update(1.0f / 30.0f);
    EXPECT_EQ(draws, 4);
    EXPECT_FALSE(example.Waiting());
    EXPECT_TRUE(Host().Logged("Modified the KEY: Score1 with VALUE: 102"));
    EXPECT_TRUE(Host().Logged("Values in Data Inspector should be updated instantly."));

    // The next launch reads what the second write saved.
    detail::ResetAllState();
    Restart();
    // This source returns 7, so 102 and 103 can only have come from the file.
    QuillvaultExampleScores again([](int, int) { return 7; });
    again.Start();
    EXPECT_TRUE(Host().Logged("Score1: 102"));
    EXPECT_TRUE(Host().Logged("Score2: 103"));
}

}  // namespace
}  // namespace savelib::test
