/*
 * Lays a list of string pairs out as binary records in one forward pass. The writer appends to a
 * ByteSink that holds the whole output in memory and gives its buffer away at the end. The
 * dictionary record comes first and points ahead, by object id, to the comparer (2) and the pair
 * array (3), so the ids in the references and in the later records must agree. The prime helpers
 * serve a single field, the bucket count, which is worked out from the number of entries.
 */
#include "savelib/NrbfWriter.h"

#include "savelib/NrbfFormat.h"

#include <array>
#include <climits>
#include <string_view>

namespace savelib {
namespace {

using namespace nrbf;

class ByteSink {
public:
    explicit ByteSink(std::size_t reserve) { bytes_.reserve(reserve); }
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    // Low byte first whatever the host's byte order; going through unsigned keeps the shifts well
    // defined for negative ids, so -4 becomes FC FF FF FF.
    void I32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    // Length-prefixed UTF-8: 7 bits per prefix byte, low group first.
    void String(std::string_view s) {
        auto n = static_cast<std::uint32_t>(s.size());
        // The body runs at least once, so an empty string still gets its zero length byte. A
        // length of 300 gives AC 02: the low seven bits 2C with the continue bit set, then 2.
        do {
            std::uint8_t b = n & 0x7f;
            n >>= 7;
            if (n != 0) b |= 0x80;
            bytes_.push_back(b);
        } while (n != 0);
        bytes_.insert(bytes_.end(), s.begin(), s.end());
    }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

bool IsPrime(std::int64_t n) {
    if ((n & 1) == 0) return n == 2;
    for (std::int64_t d = 3; d * d <= n; d += 2) {
        if (n % d == 0) return false;
    }
    return true;
}

// The runtime's hashing helpers: the bucket count is the first entry of its prime table at least
// as large as the request, and grows by doubling the count and rounding up that way.
std::int64_t GetPrime(std::int64_t min) {
    static constexpr std::array<std::int32_t, 72> kPrimes = {
        3, 7, 11, 17, 23, 29, 37, 47, 59, 71, 89, 107, 131, 163, 197, 239, 293, 353, 431, 521, 631, 761,
        919, 1103, 1327, 1597, 1931, 2333, 2801, 3371, 4049, 4861, 5839, 7013, 8419, 10103, 12143, 14591,
        17519, 21023, 25229, 30293, 36353, 43627, 52361, 62851, 75431, 90523, 108631, 130363, 156437,
        187751, 225307, 270371, 324449, 389357, 467237, 560689, 672827, 807403, 968897, 1162687, 1395263,
        1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};
    for (std::int32_t p : kPrimes) {
        if (p >= min) return p;
    }
    // Past the end of the table, odd candidates are tried in turn; a prime that is one more than a
    // multiple of 101 is passed over, as in the runtime's helper.
    for (std::int64_t i = min | 1; i < INT_MAX; i += 2) {
        if (IsPrime(i) && (i - 1) % 101 != 0) return i;
    }
    return min;
}

std::int64_t ExpandPrime(std::int64_t oldSize) {
    constexpr std::int64_t kMaxPrimeArrayLength = 0x7FEFFFFD;
    const std::int64_t newSize = 2 * oldSize;
    if (newSize > kMaxPrimeArrayLength && kMaxPrimeArrayLength > oldSize) return kMaxPrimeArrayLength;
    return GetPrime(newSize);
}

}  // namespace

// Ten entries give 3, then 7 (from 6), then 17 (from 14). The size grows only while it is below
// the count, so three entries still fit in 3 and a fourth moves it to 7.
std::int32_t NrbfWriter::HashSizeAfterAdds(std::size_t count) {
    if (count == 0) return 0;
    std::int64_t size = GetPrime(0);
    while (static_cast<std::size_t>(size) < count) size = ExpandPrime(size);
    return static_cast<std::int32_t>(size);
}

std::vector<std::uint8_t> NrbfWriter::WriteStringDictionary(const NrbfEntries& entries) {
    std::size_t estimate = 1400;
    for (const auto& [k, v] : entries) estimate += k.size() + (v ? v->size() : 0) + 24;
    ByteSink out(estimate);

    out.U8(SerializedStreamHeader);
    out.I32(1);   // root id
    out.I32(-1);  // header id
    out.I32(1);   // major version
    out.I32(0);   // minor version

    // A dictionary that never held anything is written without its pair array.
    const bool withPairs = !entries.empty();
    out.U8(SystemClassWithMembersAndTypes);
    out.I32(1);
    out.String(kDictionaryType);
    // This count must match the names, type bytes, extra type data and values written below, which
    // is why each of those places tests withPairs again.
    out.I32(withPairs ? 4 : 3);
    out.String("Version");
    out.String("Comparer");
    out.String("HashSize");
    if (withPairs) out.String("KeyValuePairs");
    out.U8(Primitive);
    out.U8(SystemClass);
    out.U8(Primitive);
    if (withPairs) out.U8(SystemClass);
    out.U8(Int32);
    out.String(kComparerType);
    out.U8(Int32);
    if (withPairs) out.String(kPairArrayType);
    out.I32(static_cast<std::int32_t>(entries.size()));  // modification count after the adds
    out.U8(MemberReference);
    out.I32(2);
    out.I32(HashSizeAfterAdds(entries.size()));
    if (withPairs) {
        out.U8(MemberReference);
        out.I32(3);
    }

    out.U8(SystemClassWithMembersAndTypes);
    out.I32(2);
    out.String(kComparerType);
    out.I32(0);

    if (withPairs) {
        out.U8(BinaryArray);
        out.I32(3);
        out.U8(0);  // single-dimensional
        out.I32(1);
        out.I32(static_cast<std::int32_t>(entries.size()));
        out.U8(SystemClass);
        out.String(kPairType);

        // One id counter: each pair takes the next number negated, each string the next number.
        std::int32_t nextId = 4;
        // The first pair takes 4 negated, and its record carries the layout that later pairs refer
        // to. Two full pairs use the ids -4, 5, 6, -7, 8, 9; a null value takes no number, so a
        // pair following one would start at -6 instead.
        constexpr std::int32_t kPairMetadataId = -4;
        auto writeString = [&](const std::optional<std::string>& s) {
            if (!s) {
                out.U8(ObjectNull);
                return;
            }
            out.U8(BinaryObjectString);
            out.I32(nextId++);
            out.String(*s);
        };
        bool first = true;
        for (const auto& [key, value] : entries) {
            if (first) {
                out.U8(SystemClassWithMembersAndTypes);
                out.I32(-(nextId++));
                out.String(kPairType);
                out.I32(2);
                out.String("key");
                out.String("value");
                out.U8(String);
                out.U8(String);
                first = false;
            } else {
                out.U8(ClassWithId);
                out.I32(-(nextId++));
                out.I32(kPairMetadataId);
            }
            writeString(key);
            writeString(value);
        }
    }

    out.U8(MessageEnd);
    return out.Take();
}

}  // namespace savelib
