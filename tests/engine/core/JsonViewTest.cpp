// The engine's view of a parsed value reads numbers exactly as the tree converts them (a field
// read through it must hold what it held before), and answers absent members and wrong kinds with
// a null view instead of an error.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/core/ContentJson.h"

using namespace engine;

namespace {

template <typename T>
void ExpectSameNumber(const json& j) {
    SCOPED_TRACE(j.dump());
    EXPECT_EQ(JsonView(j).Number<T>(), j.get<T>());
}

}  // namespace

TEST(JsonView, NumbersConvertAsTheTreeConvertsThem) {
    // Whole numbers of every stored kind into every field type (wrapping as the language wraps).
    const json whole[] = {json(0), json(-1), json(7), json(3000000000u), json(std::numeric_limits<std::int64_t>::min()),
                          json(std::numeric_limits<std::uint64_t>::max())};
    for (const json& j : whole) {
        ExpectSameNumber<float>(j);
        ExpectSameNumber<double>(j);
        ExpectSameNumber<int>(j);
        ExpectSameNumber<long>(j);
        ExpectSameNumber<std::uint8_t>(j);
        ExpectSameNumber<unsigned>(j);
    }
    // Decimals into the types that hold them; 16777217 is the first whole number a float rounds.
    const json decimal[] = {json(0.1), json(2.5), json(-2.5), json(16777217.0), json(-1e-40)};
    for (const json& j : decimal) {
        ExpectSameNumber<float>(j);
        ExpectSameNumber<double>(j);
        ExpectSameNumber<int>(j);
        ExpectSameNumber<long>(j);
    }
    ExpectSameNumber<double>(json(1e300));
}

TEST(JsonView, KindsAndLookupsNeverThrow) {
    const json doc = json::parse(R"({"list": [1, "two", null], "flag": true, "n": 3, "u": 18446744073709551615, "x": 0.5})");
    const JsonView view(doc);
    EXPECT_TRUE(view.IsObject());
    EXPECT_EQ(view.Size(), 5u);
    EXPECT_TRUE(view.Member("missing").IsNull());
    EXPECT_TRUE(view.Member("n").Member("n").IsNull());  // a member of a number
    EXPECT_EQ(view.Member("n").Size(), 0u);
    EXPECT_TRUE(view.Member("n").IsInteger());
    EXPECT_TRUE(view.Member("u").IsInteger());  // unsigned counts as whole
    EXPECT_FALSE(view.Member("x").IsInteger());
    EXPECT_TRUE(view.Member("x").IsNumber());
    EXPECT_FALSE(view.Member("flag").IsNumber());
    EXPECT_TRUE(view.Member("flag").Bool());
    const JsonView list = view.Member("list");
    ASSERT_TRUE(list.IsArray());
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_EQ(list[1].String(), "two");
    EXPECT_TRUE(list[2].IsNull());
    EXPECT_TRUE(JsonView::Null().IsNull());
}

TEST(JsonView, AKeptValueOutlivesTheTreeItCameFrom) {
    JsonValue kept;
    EXPECT_TRUE(kept.view().IsNull());
    {
        json source = {{"speed", 4}};
        kept = JsonValue(source);
        source["speed"] = 9;  // a copy is kept, not the caller's tree
    }
    const JsonValue copy = kept;
    EXPECT_EQ(copy.view().Member("speed").Number<int>(), 4);
}

TEST(JsonView, FailingOnATextQuotesItAsTheTreeWould) {
    LoadContext ctx;
    ctx.file = "scenes/Test.json";
    ctx.object = "A";
    const std::string text = "say \"hi\"\n";
    std::string viaText, viaTree;
    try {
        ctx.Fail("a known key", text);
    } catch (const ContentError& e) {
        viaText = e.what();
    }
    try {
        ctx.Fail("a known key", json(text));
    } catch (const ContentError& e) {
        viaTree = e.what();
    }
    EXPECT_EQ(viaText, "content/scenes/Test.json: object \"A\": expected a known key, got \"say \\\"hi\\\"\\n\"");
    EXPECT_EQ(viaText, viaTree);
}
