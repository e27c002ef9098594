// The content checker over small fixtures that each break one rule, and over the shipped content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contentcheck/ContentChecker.h"

namespace {

using contentcheck::ContentChecker;
using contentcheck::Problem;

// Gives one line per problem for the failure messages, and an empty string when there are none.
std::string Listing(const std::vector<Problem>& problems) {
    std::string out;
    for (const Problem& p : problems) out += p.ToString() + "\n";
    return out;
}

TEST(ContentChecker, EachFixtureIsReportedOnceWithItsFileObjectAndRule) {
    struct Case {
        const char* fixture;
        const char* rule;
        const char* file;
        const char* object;  // part of the object's path
        // Whether the problem must carry a place, compared with hasPlace below.
        bool placed;
    } cases[] = {
        {"wall", "open-line", "templates/level/Wall.json", "Wall/Hazards/Tree", true},
        {"coin_in_rock", "pickup-in-hazard", "scenes/CoinInRock.json", "Level/BuriedCoin", true},
        {"tag_without_pool", "tag-without-pool", "scenes/Segments.json", "Generator:LevelGenerator", false},
        {"missing_template", "missing-template", "scenes/Missing.json", "Level/Boulder", true},
        {"entry_mismatch", "segment-kind", "templates/level/Wrong.json", "Wrong", false},
        {"late_reveal", "late-reveal", "templates/level/Late.json", "Late/SlidingRock", true},
    };
    for (const Case& c : cases) {
        // The fixture folder comes first and the shipped content second, and together they must
        // yield exactly one problem. A new problem in the shipped content could therefore fail
        // these cases as well.
        ContentChecker checker({std::string(PD_FIXTURES) + "/contentcheck/" + c.fixture, PD_CONTENT});
        const std::vector<Problem> problems = checker.CheckAll();
        // Has to be an ASSERT, since front() on an empty list is undefined. It also ends the whole
        // test, so later fixtures are not tried after a wrong count.
        ASSERT_EQ(problems.size(), 1u) << c.fixture << "\n" << Listing(problems);
        const Problem& p = problems.front();
        EXPECT_EQ(p.rule, c.rule) << c.fixture;
        EXPECT_EQ(p.file, c.file) << c.fixture;
        // A substring search, because the table holds just a part of the object's path.
        EXPECT_NE(p.object.find(c.object), std::string::npos) << c.fixture << ": " << p.object;
        EXPECT_EQ(p.hasPlace, c.placed) << c.fixture;
        // The line names the file under content/ and the object, for an author to find it.
        EXPECT_NE(p.ToString().find(std::string("content/") + c.file + ": "), std::string::npos) << p.ToString();
    }
}

TEST(ContentChecker, ShippedContentHasNoProblem) {
    // Checked alone, without a fixture folder in front of it.
    ContentChecker checker({PD_CONTENT});
    const std::vector<Problem> problems = checker.CheckAll();
    EXPECT_TRUE(problems.empty()) << Listing(problems);
}

TEST(ContentChecker, MissingSceneListIsOneProblem) {
    // No second folder is given here, so nothing else can supply the scene list. The checker has
    // to report this as a problem on scenes.json rather than throw or return an empty list.
    ContentChecker checker({std::string(PD_FIXTURES) + "/contentcheck/no_such_folder"});
    const std::vector<Problem> problems = checker.CheckAll();
    ASSERT_EQ(problems.size(), 1u) << Listing(problems);
    EXPECT_EQ(problems.front().file, "scenes.json");
}

}  // namespace
