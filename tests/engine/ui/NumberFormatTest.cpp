// The number formats the HUD and menus display.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/NumberFormat.h"

using namespace engine;

// The width counts digits only, so the minus sign comes on top: -7 at width 4 gives "-0007", five
// characters. Longer numbers are never cut, and rounding comes before padding: 9999.5 is a tie,
// goes to the even 10000 and takes a fifth digit. NaN prints as zero.
TEST(NumberFormatTest, ScoreDigitsRoundHalfToEvenAndPadToFour) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0, "0000"},      {12.5, "0012"}, {13.5, "0014"}, {7, "0007"},   {12345, "12345"},
                          {0.5, "0000"},    {1.5, "0002"},  {2.4999, "0002"}, {9999.5, "10000"}, {-7, "-0007"},
                          {-2.5, "-0002"}, {NAN, "0000"}};
    for (const Case& c : cases) EXPECT_EQ(NumberFormat::D(c.value, 4), c.text) << c.value;
    EXPECT_EQ(NumberFormat::Format(13.5, "D4"), "0014");
    EXPECT_EQ(NumberFormat::D(42LL, 3), "042");
    // The lowest long long has no positive counterpart, so it can't be negated to print its
    // digits. It is written as a subtraction because 9223372036854775808 itself doesn't fit the
    // type.
    EXPECT_EQ(NumberFormat::D(static_cast<long long>(-9223372036854775807LL - 1), 4), "-9223372036854775808");
    EXPECT_EQ(RoundHalfEven(-0.5), 0);
    EXPECT_EQ(RoundHalfEven(-1.5), -2);
    EXPECT_EQ(RoundHalfEven(2.5000001), 3);
    // Too large a value stops at a bound just under the type's maximum, as casting it directly
    // would be undefined.
    EXPECT_EQ(RoundHalfEven(1e300), 9200000000000000000LL);
}

TEST(NumberFormatTest, FixedAndGeneralFormats) {
    EXPECT_EQ(NumberFormat::F(0.7f, 1), "0.7");
    EXPECT_EQ(NumberFormat::Format(0.7f, "F1"), "0.7");
    EXPECT_EQ(NumberFormat::F(1, 1), "1.0");
    // 0.25 is exact in binary, so this is a true tie and goes to the even digit.
    EXPECT_EQ(NumberFormat::F(0.25, 1), "0.2");
    EXPECT_EQ(NumberFormat::F(-0.04, 1), "0.0");
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {{150, "150"}, {0.5f, "0.5"}, {0.7f, "0.7"}, {0, "0"},         {-3.25f, "-3.25"},
                          {1234567, "1234567"}, {1e20f, "1E+20"}, {0.00001f, "1E-05"}, {0.0001f, "0.0001"}};
    for (const Case& c : cases) EXPECT_EQ(NumberFormat::General(c.value), c.text) << c.value;
    EXPECT_EQ(NumberFormat::General(std::nanf("")), "NaN");
    EXPECT_EQ(NumberFormat::Format(150, ""), "150");
    EXPECT_EQ(NumberFormat::Format(1.5, "X9"), "1.5");  // unknown format: general, with a warning
}

TEST(NumberFormatTest, SubstitutePlaceholders) {
    EXPECT_EQ(NumberFormat::Substitute("x <size=110%>{0}</size>", {"3"}), "x <size=110%>3</size>");
    EXPECT_EQ(NumberFormat::Substitute("+ {0}", {"40"}), "+ 40");
    // With two values only {0} and {1} can be filled; an index past the list, empty braces and an
    // unclosed brace stay as written.
    EXPECT_EQ(NumberFormat::Substitute("{1}-{0}-{2}-{}-{x", {"a", "b"}), "b-a-{2}-{}-{x");
}
