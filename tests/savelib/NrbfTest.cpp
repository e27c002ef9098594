#include "SavelibTestSupport.h"

#include "savelib/NrbfReader.h"
#include "savelib/NrbfWriter.h"

#include <random>

namespace savelib::test {
namespace {

TEST(Nrbf, EveryVectorReadsAsItsEntryList) {
    const auto names = VectorNames();
    ASSERT_GE(names.size(), 13u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto result = NrbfReader::ReadStringDictionary(ReadBytes(VectorDir() / (name + ".bin")));
        ASSERT_TRUE(result.entries.has_value()) << result.error;
        EXPECT_EQ(*result.entries, ReadVectorEntries(VectorDir() / (name + ".txt")));
    }
}

TEST(Nrbf, NullValueIsAnEmptyOptional) {
    auto result = NrbfReader::ReadStringDictionary(ReadBytes(VectorDir() / "null_value.bin"));
    ASSERT_TRUE(result.entries);
    ASSERT_EQ(result.entries->size(), 2u);
    EXPECT_EQ((*result.entries)[0], NrbfEntry("k", std::nullopt));
    EXPECT_EQ((*result.entries)[1], NrbfEntry("k2", "v2"));
}

TEST(Nrbf, WritesTheSerializersOwnBytes) {
    // Dictionaries filled by adds, with no shared string objects: byte for byte what the runtime writes.
    for (const char* name : {"one", "three", "len300", "len70000", "n1000", "empty", "null_value", "dup_equal_distinct"}) {
        const std::string file = name;
        SCOPED_TRACE(file);
        const auto entries = ReadVectorEntries(VectorDir() / (file + ".txt"));
        EXPECT_EQ(NrbfWriter::WriteStringDictionary(entries), ReadBytes(VectorDir() / (file + ".bin")));
    }
}

TEST(Nrbf, BucketCountFollowsTheRuntimesGrowth) {
    const std::pair<std::size_t, std::int32_t> cases[] = {{0, 0},   {1, 3},     {3, 3},     {4, 7},     {8, 17},
                                                          {38, 89}, {1000, 1931}, {1931, 1931}, {1932, 4049}};
    for (auto [count, size] : cases) EXPECT_EQ(NrbfWriter::HashSizeAfterAdds(count), size) << count;
}

TEST(Nrbf, RoundTripsWhatItWrites) {
    NrbfEntries entries = {{"", ""}, {"nul\0byte", std::nullopt}, {"Grüße", "日本語"}, {std::string(200, 'k'), std::string(20000, 'v')}};
    entries[1].first = std::string("nul\0byte", 8);
    for (int i = 0; i < 300; ++i) entries.emplace_back("key" + std::to_string(i), std::to_string(i * i));
    auto result = NrbfReader::ReadStringDictionary(NrbfWriter::WriteStringDictionary(entries));
    ASSERT_TRUE(result.entries) << result.error;
    EXPECT_EQ(*result.entries, entries);
}

TEST(Nrbf, RefusesEveryTruncation) {
    for (const char* name : {"one", "three", "null_value", "dup_same_object", "empty", "cleared"}) {
        const auto bytes = ReadBytes(VectorDir() / (std::string(name) + ".bin"));
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            auto result = NrbfReader::ReadStringDictionary(std::span(bytes.data(), n));
            ASSERT_FALSE(result.entries) << name << " cut at " << n;
            ASSERT_FALSE(result.error.empty());
        }
    }
}

TEST(Nrbf, RefusesMalformedStreams) {
    const auto one = ReadBytes(VectorDir() / "one.bin");
    auto patched = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        auto copy = one;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(at));
        return copy;
    };
    auto withTail = one;
    withTail.push_back(0);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty input", {}},
        {"bytes after the end", withTail},
        {"root id points at the comparer", patched(0x01, {0x02})},
        {"major version 2", patched(0x09, {0x02})},
        {"reference to a missing array", patched(0x2b6, {0x07})},
        {"HashSize negative", patched(0x2b1, {0xff, 0xff, 0xff, 0xff})},
        {"unknown record type", patched(0x357, {0x63})},
        {"array longer than its elements", patched(0x361, {0x02})},
        {"pair id reused by the key", patched(0x548, {0x03})},
        {"key replaced by a null", patched(0x547, {0x0a, 0x06, 0x05, 0x00, 0x00, 0x00})},
        {"member name Version misspelt", patched(0x0ff, {'W'})},
        {"string length beyond the end", patched(0x54c, {0x7f})},
        {"class refers to unknown metadata", patched(0x44c, {0x01, 0xfc, 0xff, 0xff, 0xff, 0x09, 0x00, 0x00, 0x00})},
    };
    for (const auto& c : cases) {
        auto result = NrbfReader::ReadStringDictionary(c.bytes);
        EXPECT_FALSE(result.entries) << c.what;
        EXPECT_FALSE(result.error.empty()) << c.what;
    }
}

TEST(Nrbf, RefusesDuplicateKeysAndOtherTypes) {
    auto dup = NrbfWriter::WriteStringDictionary({{"a", "1"}, {"b", "2"}});
    // Turn the second key "b" into "a".
    const std::uint8_t keyB[] = {1, 'b'};
    auto at = std::search(dup.begin() + 0x500, dup.end(), std::begin(keyB), std::end(keyB));
    ASSERT_NE(at, dup.end());
    at[1] = 'a';
    EXPECT_FALSE(NrbfReader::ReadStringDictionary(dup).entries);

    auto other = ReadBytes(VectorDir() / "one.bin");
    other[0x16 + 2 + 27] = 'X';  // Dictionary`2 -> a different generic type name
    EXPECT_FALSE(NrbfReader::ReadStringDictionary(other).entries);
}

// Builds streams record by record, for shapes the shared vectors do not show.
class StreamBuilder {
public:
    StreamBuilder& U8(std::uint8_t v) { bytes.push_back(v); return *this; }
    StreamBuilder& I32(std::int32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    StreamBuilder& Str(std::string_view s) {
        U8(static_cast<std::uint8_t>(s.size()));  // short strings only
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    std::vector<std::uint8_t> bytes;
};

TEST(Nrbf, ResolvesLibrariesForwardReferencesAndOtherRecordForms) {
    // A user-class form with a library, members typed Object, an ArraySingleObject of pairs, a
    // null comparer, and a key that refers forward to a string written after the array.
    const std::string dictType = "System.Collections.Generic.Dictionary`2[[System.String, x],[System.String, x]]";
    StreamBuilder b;
    b.U8(0).I32(1).I32(-1).I32(1).I32(0);
    b.U8(12).I32(7).Str("mscorlib");
    b.U8(5).I32(1).Str(dictType).I32(4).Str("KeyValuePairs").Str("HashSize").Str("Comparer").Str("Version");
    b.U8(2).U8(0).U8(2).U8(0).U8(8).U8(8).I32(7);
    b.U8(9).I32(3);  // KeyValuePairs
    b.I32(3);        // HashSize
    b.U8(10);        // Comparer: null
    b.I32(2);        // Version
    b.U8(16).I32(3).I32(2);
    b.U8(5).I32(-4).Str("KVP").I32(2).Str("value").Str("key").U8(2).U8(2).I32(7);
    b.U8(10).U8(9).I32(20);  // value null, key -> 20
    b.U8(1).I32(-5).I32(-4);
    b.U8(6).I32(21).Str("v2").U8(6).I32(22).Str("k2");
    b.U8(6).I32(20).Str("k1");
    b.U8(11);
    auto result = NrbfReader::ReadStringDictionary(b.bytes);
    ASSERT_TRUE(result.entries) << result.error;
    EXPECT_EQ(*result.entries, (NrbfEntries{{"k1", std::nullopt}, {"k2", "v2"}}));

    // The same with a reference to an id that never comes.
    auto dangling = b.bytes;
    dangling[dangling.size() - 8] = 30;
    EXPECT_FALSE(NrbfReader::ReadStringDictionary(dangling).entries);
}

TEST(Nrbf, RefusesStreamsThatWouldNeverEnd) {
    StreamBuilder nulls;  // an array of two billion null primitives takes no bytes per element
    nulls.U8(0).I32(1).I32(-1).I32(1).I32(0).U8(15).I32(1).I32(0x7fffffff).U8(17).U8(11);
    EXPECT_FALSE(NrbfReader::ReadStringDictionary(nulls.bytes).entries);

    StreamBuilder deep;  // arrays nested in arrays, deeper than any dictionary needs
    deep.U8(0).I32(1).I32(-1).I32(1).I32(0);
    for (int i = 0; i < 5000; ++i) deep.U8(16).I32(i + 1).I32(1);
    EXPECT_FALSE(NrbfReader::ReadStringDictionary(deep.bytes).entries);

    StreamBuilder nullRun;  // a run of nulls longer than its array
    nullRun.U8(0).I32(1).I32(-1).I32(1).I32(0).U8(16).I32(1).I32(3).U8(14).I32(1000000).U8(11);
    EXPECT_FALSE(NrbfReader::ReadStringDictionary(nullRun.bytes).entries);
}

TEST(Nrbf, FindsDictionaryMembersByName) {
    // Same stream with the members Version and HashSize swapped (names, types and values).
    auto bytes = ReadBytes(VectorDir() / "three.bin");
    auto result0 = NrbfReader::ReadStringDictionary(bytes);
    ASSERT_TRUE(result0.entries);
    // Names: 07 Version / 08 HashSize differ in length, so swap Comparer and HashSize (both 8) instead,
    // along with their type bytes, extra info and values.
    std::vector<std::uint8_t> swapped;
    auto begin = bytes.begin();
    auto append = [&](std::size_t from, std::size_t to) { swapped.insert(swapped.end(), begin + from, begin + to); };
    append(0x000, 0x106);
    append(0x10f, 0x118);          // "HashSize"
    append(0x106, 0x10f);          // "Comparer"
    append(0x118, 0x126);          // "KeyValuePairs"
    swapped.insert(swapped.end(), {0x00, 0x00, 0x03, 0x03});
    swapped.push_back(0x08);       // Version Int32
    swapped.push_back(0x08);       // HashSize Int32
    append(0x12b, 0x1bf);          // comparer type name
    append(0x1c0, 0x2a8);          // pair array type name
    append(0x2a8, 0x2ac);          // Version value
    append(0x2b1, 0x2b5);          // HashSize value
    append(0x2ac, 0x2b1);          // Comparer reference
    append(0x2b5, bytes.size());
    ASSERT_EQ(swapped.size(), bytes.size());
    auto result = NrbfReader::ReadStringDictionary(swapped);
    ASSERT_TRUE(result.entries) << result.error;
    EXPECT_EQ(*result.entries, *result0.entries);
}

}  // namespace
}  // namespace savelib::test
