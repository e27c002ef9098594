/*
 * Parses a serialised object stream into the entries of one string dictionary.
 * ReadStringDictionary hands the bytes to a Parser, whose Cursor moves forward through them with
 * bounds checks. Run works in two passes: the first stores objects in a table by id and leaves
 * references as bare ids, and the second, Resolve, follows those ids from the root to the pair
 * array and its strings. That split lets a reference come before the object it names. Malformed
 * input leaves either pass through Fail, whose exception becomes the error message of the result.
 */
#include "savelib/NrbfReader.h"

#include "savelib/NrbfFormat.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace savelib {
namespace {

using namespace nrbf;

// Refusal of the stream; caught at the entry point and turned into the result's message.
struct StreamError {
    std::string message;
};

// Being noreturn, it can end a function that must return a value, as in the default case of
// ReadRecordBody.
[[noreturn]] void Fail(std::string message) { throw StreamError{std::move(message)}; }

// Bounds the recursion of nested records, so that a deeply nested stream ends in an error before
// it exhausts the call stack.
constexpr int kMaxDepth = 64;
// 4,194,304 elements. A null run takes a few bytes but can stand for millions of elements, so the
// stream's size alone does not bound the memory an array needs.
constexpr std::int64_t kMaxArrayElements = std::int64_t{1} << 22;

// Reads little-endian values from the front of the span. at_ never passes the end, because each
// advance follows a Need check; Remaining relies on that, as its unsigned subtraction would
// otherwise wrap. The span is not owned, so the bytes must outlive the cursor.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Offset() const { return at_; }
    std::size_t Remaining() const { return bytes_.size() - at_; }
    bool AtEnd() const { return at_ == bytes_.size(); }

    void Need(std::size_t n) const {
        if (n > Remaining()) Fail("truncated stream at offset " + std::to_string(at_));
    }
    std::uint8_t U8() {
        Need(1);
        return bytes_[at_++];
    }
    // The lowest byte comes first: 2C 01 00 00 gives 0x2C + (1 << 8) = 300. Assembling by shifts
    // makes the result independent of the machine's byte order.
    std::int32_t I32() {
        Need(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t{bytes_[at_ + i]} << (8 * i);
        at_ += 4;
        return static_cast<std::int32_t>(v);
    }
    std::int64_t I64() {
        Need(8);
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t{bytes_[at_ + i]} << (8 * i);
        at_ += 8;
        return static_cast<std::int64_t>(v);
    }
    void Skip(std::size_t n) {
        Need(n);
        at_ += n;
    }
    // The length prefix holds seven bits per byte, lowest group first, and a set top bit means
    // another byte follows. AC 02 gives 44 + (2 << 7) = 300. The length counts bytes, not
    // characters, and the text is copied without a UTF-8 check.
    std::string String() {
        std::uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 28) Fail("string length prefix too long at offset " + std::to_string(at_));
            const std::uint8_t b = U8();
            // The fifth byte starts at bit 28, so only its low four bits fit in 32; bits 4 to 6
            // would be lost in the shift.
            if (shift == 28 && (b & 0x70) != 0) Fail("string length out of range at offset " + std::to_string(at_));
            length |= std::uint32_t{b & 0x7fu} << shift;
            if ((b & 0x80) == 0) break;
        }
        Need(length);
        std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), length);
        at_ += length;
        return s;
    }
    // Reads a length or count and refuses negative ones, so callers can convert the result to an
    // unsigned size.
    std::int32_t Count(const char* what) {
        const std::int32_t n = I32();
        if (n < 0) Fail(std::string("negative ") + what);
        return n;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// One member or element slot. References keep the target's id and are looked up in Resolve;
// primitives that the dictionary does not need become OtherPrimitive, with their contents dropped.
struct Value {
    enum Kind : std::uint8_t { Null, Integer, OtherPrimitive, Reference };
    Kind kind = Null;
    std::int64_t number = 0;  // the integer, or the referenced object id
};

struct MemberType {
    // Object is the nrbf code here, because the struct of that name is declared further down and
    // would hide it. A class record without type information keeps this default, so its members
    // are read as records.
    std::uint8_t binaryType = Object;
    std::uint8_t primitive = 0;
};

// The layout of a class. members and types run in parallel, and later ClassWithId records share
// the same instance through metadata_.
struct ClassInfo {
    std::string name;
    std::vector<std::string> members;
    std::vector<MemberType> types;
};

// For a class, values lines up with info->members. An array of primitives keeps values empty,
// since its contents are read past and not stored.
struct Object {
    enum Kind : std::uint8_t { Class, Array, String } kind = Class;
    std::shared_ptr<const ClassInfo> info;  // classes
    std::vector<Value> values;              // class members or array elements
    std::string text;                       // strings
};

class Parser {
public:
    explicit Parser(std::span<const std::uint8_t> bytes) : in_(bytes) {}

    // Handles top-level records until MessageEnd, which must be the last byte. Resolve can run
    // only after that, when the object table is complete.
    NrbfEntries Run() {
        ReadHeader();
        for (;;) {
            const std::uint8_t type = in_.U8();
            if (type == MessageEnd) break;
            ReadRecordBody(type, 0, /*asValue=*/false);
        }
        if (!in_.AtEnd()) Fail("bytes after the end of the stream");
        return Resolve();
    }

private:
    void ReadHeader() {
        if (in_.U8() != SerializedStreamHeader) Fail("no stream header");
        rootId_ = in_.I32();
        // The header id is read to move past it; nothing depends on its value.
        in_.I32();  // header id
        const std::int32_t major = in_.I32();
        const std::int32_t minor = in_.I32();
        if (major != 1 || minor != 0) Fail("unsupported stream version");
    }

    // Takes ownership of a finished object. Ids must be unique, or a reference could mean two
    // objects; negative ids are accepted.
    void Register(std::int32_t id, Object object) {
        if (id == 0) Fail("object id 0");
        if (!objects_.emplace(id, std::move(object)).second) Fail("object id " + std::to_string(id) + " used twice");
    }

    // Reads one record that stands for a value (a member or an array element): either an inline
    // object, which is registered and referred to, or a reference, a null or a primitive.
    // `nullRun` receives the count of an ObjectNullMultiple record when it is allowed.
    Value ReadValueRecord(int depth, std::int64_t* nullRun) {
        std::uint8_t type = in_.U8();
        // Library records may stand in front of the value they belong to, so they are consumed
        // until the value's own record appears.
        while (type == BinaryLibrary) {
            ReadLibrary();
            type = in_.U8();
        }
        switch (type) {
            case MemberReference: {
                Value v{Value::Reference, in_.I32()};
                return v;
            }
            case ObjectNull: return Value{};
            case ObjectNullMultiple256:
            case ObjectNullMultiple: {
                // A class member is a single slot, so ReadMembers passes no nullRun and a run is
                // refused there.
                if (nullRun == nullptr) Fail("null run outside an array");
                const std::int64_t n = type == ObjectNullMultiple256 ? in_.U8() : in_.Count("null run");
                // ReadElements takes a count above 0 as the sign of a run, so a run of 0 would be
                // mistaken for a single null.
                if (n == 0) Fail("empty null run");
                *nullRun = n;
                return Value{};
            }
            case MemberPrimitiveTyped: {
                const std::uint8_t prim = in_.U8();
                return ReadPrimitive(prim);
            }
            default: {
                // An inline object goes into the table like a top-level one, and the slot keeps
                // just its id. The depth grows here, once per level of nesting.
                const std::int32_t id = ReadRecordBody(type, depth + 1, /*asValue=*/true);
                return Value{Value::Reference, id};
            }
        }
    }

    // Reads the body of an object record (or a library) after its type byte; returns the object id.
    std::int32_t ReadRecordBody(std::uint8_t type, int depth, bool asValue) {
        if (depth > kMaxDepth) Fail("records nested too deeply");
        switch (type) {
            case BinaryLibrary:
                if (asValue) Fail("library record in place of a value");
                ReadLibrary();
                return 0;
            case ClassWithId: return ReadClassWithId(depth);
            case SystemClassWithMembers: return ReadClass(depth, false, false);
            case ClassWithMembers: return ReadClass(depth, false, true);
            case SystemClassWithMembersAndTypes: return ReadClass(depth, true, false);
            case ClassWithMembersAndTypes: return ReadClass(depth, true, true);
            case BinaryObjectString: {
                const std::int32_t id = in_.I32();
                Object o;
                o.kind = Object::String;
                o.text = in_.String();
                Register(id, std::move(o));
                return id;
            }
            case BinaryArray: return ReadBinaryArray(depth);
            case ArraySinglePrimitive: {
                const std::int32_t id = in_.I32();
                const std::int32_t length = in_.Count("array length");
                const std::uint8_t prim = ArrayPrimitive(in_.U8());
                // The values are read to advance the cursor and then discarded; the array is
                // registered so that references to it can still be told from missing objects.
                for (std::int32_t i = 0; i < length; ++i) ReadPrimitive(prim);
                Object o;
                o.kind = Object::Array;
                Register(id, std::move(o));
                return id;
            }
            case ArraySingleObject:
            case ArraySingleString: {
                const std::int32_t id = in_.I32();
                const std::int32_t length = in_.Count("array length");
                Object o;
                o.kind = Object::Array;
                ReadElements(o, length, depth);
                Register(id, std::move(o));
                return id;
            }
            // The type byte was the last one read, hence Offset() - 1 for its position.
            default: Fail("unexpected record type " + std::to_string(type) + " at offset " + std::to_string(in_.Offset() - 1));
        }
    }

    void ReadLibrary() {
        const std::int32_t id = in_.I32();
        in_.String();
        // Ids are kept without the library names, enough for ReadClass to check that a class names
        // a library already declared.
        if (!libraries_.insert(id).second) Fail("library id used twice");
    }

    std::int32_t ReadClass(int depth, bool withTypes, bool withLibrary) {
        const std::int32_t id = in_.I32();
        auto info = std::make_shared<ClassInfo>();
        info->name = in_.String();
        const std::int32_t count = in_.Count("member count");
        // Checking before the reserve keeps a huge count in a short stream from causing a large
        // allocation.
        in_.Need(static_cast<std::size_t>(count));  // every member name takes at least one byte
        info->members.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) info->members.push_back(in_.String());
        info->types.assign(static_cast<std::size_t>(count), MemberType{});
        if (withTypes) {
            for (auto& t : info->types) {
                t.binaryType = in_.U8();
                if (t.binaryType > PrimitiveArray) Fail("unknown member type " + std::to_string(t.binaryType));
            }
            // A second loop is needed because the type bytes of all members come first, followed
            // by their additional details.
            for (auto& t : info->types) ReadAdditionalInfo(t);
        }
        if (withLibrary) {
            const std::int32_t library = in_.I32();
            if (libraries_.count(library) == 0) Fail("class refers to an unknown library");
        }
        // Stored before the members are read, because a nested ClassWithId record among them may
        // already refer to this layout.
        metadata_[id] = info;
        return ReadMembers(id, std::move(info), depth);
    }

    // Reuses the layout of an earlier class record, so the member values follow at once. Metadata
    // is looked up immediately, unlike object references, because the values cannot be parsed
    // without it.
    std::int32_t ReadClassWithId(int depth) {
        const std::int32_t id = in_.I32();
        const std::int32_t metadataId = in_.I32();
        auto it = metadata_.find(metadataId);
        if (it == metadata_.end()) Fail("class refers to unknown metadata " + std::to_string(metadataId));
        return ReadMembers(id, it->second, depth);
    }

    // Reads one value per declared member, in order, which is what lets Member match names to
    // values by index. The object is registered after its members, so nested objects enter the
    // table first.
    std::int32_t ReadMembers(std::int32_t id, std::shared_ptr<const ClassInfo> info, int depth) {
        Object o;
        o.kind = Object::Class;
        o.values.reserve(info->types.size());
        for (const MemberType& t : info->types) {
            o.values.push_back(t.binaryType == Primitive ? ReadPrimitive(t.primitive) : ReadValueRecord(depth, nullptr));
        }
        o.info = std::move(info);
        Register(id, std::move(o));
        return id;
    }

    // Reads the details that follow a type code. The primitive code is kept because it decides the
    // layout of the values; class names and library ids are read past.
    void ReadAdditionalInfo(MemberType& t) {
        switch (t.binaryType) {
            case Primitive:
            case PrimitiveArray:
                t.primitive = in_.U8();
                CheckPrimitiveType(t.primitive);
                break;
            case SystemClass: in_.String(); break;
            case Class:
                in_.String();
                in_.I32();
                break;
            default: break;
        }
    }

    // Elements of a primitive array each take at least one byte, which bounds the loop that reads them.
    static std::uint8_t ArrayPrimitive(std::uint8_t prim) {
        // Null is the primitive code here, not Value::Null. Such elements take no bytes, so a
        // large length would loop without consuming input.
        if (prim == Null) Fail("array of null primitives");
        return prim;
    }

    static void CheckPrimitiveType(std::uint8_t prim) {
        if (prim == 0 || prim == 4 || prim > PrimitiveString) Fail("unknown primitive type " + std::to_string(prim));
    }

    Value ReadPrimitive(std::uint8_t prim) {
        CheckPrimitiveType(prim);
        auto integer = [](std::int64_t v) { return Value{Value::Integer, v}; };
        switch (prim) {
            case Boolean: return integer(in_.U8());
            case Byte: return integer(in_.U8());
            case SByte: return integer(static_cast<std::int8_t>(in_.U8()));
            case Int16: {
                // The low byte is read in its own statement because C++ does not fix the order in
                // which the operands of | are evaluated. Bytes 34 12 give 0x1234.
                const std::uint8_t lo = in_.U8();
                return integer(static_cast<std::int16_t>(lo | (in_.U8() << 8)));
            }
            case UInt16: {
                const std::uint8_t lo = in_.U8();
                return integer(lo | (in_.U8() << 8));
            }
            case Int32: return integer(in_.I32());
            // The cast keeps large values positive: FF FF FF FF becomes 4294967295 instead of -1,
            // so IntegerMember can see that it is out of range.
            case UInt32: return integer(static_cast<std::uint32_t>(in_.I32()));
            case Int64: return integer(in_.I64());
            case Char: {
                // One UTF-8 encoded character; its lead byte gives its length.
                const std::uint8_t lead = in_.U8();
                // Gives the bytes after the lead: 0xE2 falls in the 0xE0 range, so two more are
                // skipped, three in all.
                const std::size_t extra = lead < 0x80 ? 0 : lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : 1;
                in_.Skip(extra);
                return Value{Value::OtherPrimitive, 0};
            }
            case Single: in_.Skip(4); return Value{Value::OtherPrimitive, 0};
            case Double:
            case UInt64:
            case TimeSpan:
            case DateTime: in_.Skip(8); return Value{Value::OtherPrimitive, 0};
            case Decimal:
            // A Decimal is stored as length-prefixed text, so it is read past like a string.
            case PrimitiveString: in_.String(); return Value{Value::OtherPrimitive, 0};
            default: return Value{};  // Null
        }
    }

    std::int32_t ReadBinaryArray(int depth) {
        const std::int32_t id = in_.I32();
        const std::uint8_t shape = in_.U8();
        if (shape > 5) Fail("unknown array shape");
        const std::int32_t rank = in_.I32();
        if (rank < 1 || rank > 32) Fail("array rank out of range");
        std::int64_t total = 1;
        for (std::int32_t i = 0; i < rank; ++i) {
            total *= in_.Count("array length");
            // Checked after each dimension, which also keeps the product within 64 bits. Lengths
            // 3000 and 2000 give 6,000,000 and are refused; a zero length makes the total 0.
            if (total > kMaxArrayElements) Fail("array too long");
        }
        // Shapes 3 to 5 carry a lower bound for each dimension. They are read past because
        // elements are kept as one flat list.
        if (shape >= 3) {
            for (std::int32_t i = 0; i < rank; ++i) in_.I32();  // lower bounds
        }
        MemberType element;
        element.binaryType = in_.U8();
        if (element.binaryType > PrimitiveArray) Fail("unknown array element type");
        ReadAdditionalInfo(element);

        Object o;
        o.kind = Object::Array;
        if (element.binaryType == Primitive) {
            // Called for its check alone; the returned code is the one passed in.
            ArrayPrimitive(element.primitive);
            for (std::int64_t i = 0; i < total; ++i) ReadPrimitive(element.primitive);
        } else {
            ReadElements(o, total, depth);
        }
        Register(id, std::move(o));
        return id;
    }

    // Appends exactly length slots, expanding null runs into single nulls. With length 5 and 2
    // slots filled, a run of 3 completes the array and a run of 4 is refused.
    void ReadElements(Object& array, std::int64_t length, int depth) {
        if (length > kMaxArrayElements) Fail("array too long");
        // Every element record takes at least one byte, so a plain element count beyond what is left
        // cannot be genuine; null runs are counted as they come.
        array.values.reserve(static_cast<std::size_t>(std::min<std::int64_t>(length, static_cast<std::int64_t>(in_.Remaining()))));
        std::int64_t filled = 0;
        while (filled < length) {
            std::int64_t nullRun = 0;
            Value v = ReadValueRecord(depth, &nullRun);
            if (nullRun > 0) {
                if (nullRun > length - filled) Fail("null run past the end of the array");
                array.values.insert(array.values.end(), static_cast<std::size_t>(nullRun), Value{});
                filled += nullRun;
            } else {
                array.values.push_back(v);
                ++filled;
            }
        }
    }

    // Finds a referenced object and insists on its kind, so callers may use the matching fields.
    // The returned reference stays valid because the table no longer changes while Resolve runs.
    const Object& Get(std::int64_t id, Object::Kind kind, const char* what) const {
        auto it = objects_.find(static_cast<std::int32_t>(id));
        if (it == objects_.end()) Fail(std::string(what) + " refers to a missing object " + std::to_string(id));
        if (it->second.kind != kind) Fail(std::string(what) + " has the wrong kind of object");
        return it->second;
    }

    // Returns nullptr for an absent name. The object must be a class, since info is not set for
    // strings and arrays.
    static const Value* Member(const Object& o, std::string_view name) {
        const auto& members = o.info->members;
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (members[i] == name) return &o.values[i];
        }
        return nullptr;
    }

    // Tests the value's range, not its declared type: a Byte of 5 passes, a UInt32 of 3000000000
    // does not.
    static std::int64_t IntegerMember(const Object& o, std::string_view name) {
        const Value* v = Member(o, name);
        if (v == nullptr) Fail("dictionary has no member " + std::string(name));
        if (v->kind != Value::Integer || v->number < INT32_MIN || v->number > INT32_MAX) {
            Fail("dictionary member " + std::string(name) + " is not an Int32");
        }
        return v->number;
    }

    // Compares just the parts around the assembly details, so other assembly versions of the same
    // dictionary type match too. The prefix test also guarantees that the name is long enough for
    // the last substr.
    static bool IsStringDictionaryType(std::string_view name) {
        constexpr std::string_view prefix = "System.Collections.Generic.Dictionary`2[[System.String,";
        constexpr std::string_view second = "],[System.String,";
        if (name.substr(0, prefix.size()) != prefix) return false;
        const auto at = name.find(second, prefix.size());
        return at != std::string_view::npos && name.substr(name.size() - 2) == "]]";
    }

    // Separates a null, returned as an empty optional, from a value of the wrong kind, which is
    // refused. Resolve allows the null for a value but not for a key.
    std::optional<std::string> StringOf(const Value& v, const char* what) const {
        if (v.kind == Value::Null) return std::nullopt;
        if (v.kind != Value::Reference) Fail(std::string(what) + " is not a string");
        return Get(v.number, Object::String, what).text;
    }

    NrbfEntries Resolve() const {
        const Object& dict = Get(rootId_, Object::Class, "root");
        if (!IsStringDictionaryType(dict.info->name)) Fail("root object is not a string dictionary: " + dict.info->name.substr(0, 200));
        // Called for its check alone: Version must exist and fit an Int32, but its value is not
        // used.
        IntegerMember(dict, "Version");
        if (Member(dict, "Comparer") == nullptr) Fail("dictionary has no member Comparer");
        const std::int64_t hashSize = IntegerMember(dict, "HashSize");
        if (hashSize < 0) Fail("negative HashSize");

        NrbfEntries entries;
        // The runtime rebuilds from the pairs only when it has buckets to put them in.
        if (hashSize == 0) return entries;
        const Value* pairsRef = Member(dict, "KeyValuePairs");
        if (pairsRef == nullptr || pairsRef->kind != Value::Reference) Fail("dictionary has no KeyValuePairs array");
        const Object& pairs = Get(pairsRef->number, Object::Array, "KeyValuePairs");

        std::unordered_set<std::string_view> seen;
        entries.reserve(pairs.values.size());
        for (const Value& element : pairs.values) {
            if (element.kind != Value::Reference) Fail("pair array element is not a pair");
            const Object& pair = Get(element.number, Object::Class, "pair array element");
            const Value* key = Member(pair, "key");
            const Value* value = Member(pair, "value");
            if (key == nullptr || value == nullptr) Fail("pair without key or value member");
            std::optional<std::string> k = StringOf(*key, "key");
            if (!k) Fail("null key");
            entries.emplace_back(std::move(*k), StringOf(*value, "value"));
        }
        // Duplicates are checked after the entries are complete, because seen holds views into
        // their keys. Growing the vector could move short strings and leave those views dangling.
        for (const auto& e : entries) {
            if (!seen.insert(e.first).second) Fail("key occurs twice: " + e.first.substr(0, 200));
        }
        return entries;
    }

    Cursor in_;
    std::int32_t rootId_ = 0;
    std::unordered_map<std::int32_t, Object> objects_;
    // Class layouts by the id of the object that introduced them; kept apart from objects_ because
    // a layout is needed before its object is complete.
    std::unordered_map<std::int32_t, std::shared_ptr<const ClassInfo>> metadata_;
    std::unordered_set<std::int32_t> libraries_;
};

}  // namespace

// Refused streams and failed allocations come back as an error message, not an exception. The
// entries are assigned only when Run succeeds, so a failure does not deliver part of a dictionary.
NrbfReader::Result NrbfReader::ReadStringDictionary(std::span<const std::uint8_t> stream) {
    Result result;
    try {
        result.entries = Parser(stream).Run();
    } catch (const StreamError& e) {
        result.error = e.message;
    } catch (const std::bad_alloc&) {
        result.error = "stream too large";
    }
    return result;
}

}  // namespace savelib
