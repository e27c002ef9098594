#pragma once
// One value of a parsed content file, seen read-only, and a parsed value kept for later reading.
// Field readers and asset parsers take these, so that the headers the game sees carry no JSON
// library; the engine's sources build and read the tree itself (engine/core/ContentJson.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {

// True for the engine's JSON tree type only; the specialisation lives beside that type.
template <typename T> struct IsJsonTree : std::false_type {};

class JsonView {
public:
    template <typename Tree>
        requires IsJsonTree<Tree>::value
    JsonView(const Tree& node) : _node(&node) {}  // implicit: engine sources pass their trees as they are

    bool IsNull() const;
    bool IsBool() const;
    bool IsNumber() const;
    bool IsInteger() const;  // a whole number, signed or not
    bool IsString() const;
    bool IsArray() const;
    bool IsObject() const;

    bool Bool() const;
    const std::string& String() const;
    // The number converted as the tree converts it (a whole number cast, a decimal cast).
    template <typename T> T Number() const;

    std::size_t Size() const;  // members of an object or entries of a list, 0 otherwise
    JsonView operator[](std::size_t index) const;
    // The member under key; a null value when it is absent or this is not an object.
    JsonView Member(const char* key) const;

    // The tree behind the view, for the engine's own sources.
    const void* node() const { return _node; }
    static JsonView Null();

private:
    friend class JsonValue;
    struct NumberValue {
        enum class Kind { Decimal, Signed, Unsigned } kind = Kind::Decimal;
        double decimal = 0.0;
        std::int64_t whole = 0;
        std::uint64_t unsignedWhole = 0;
    };
    explicit JsonView(const void* node, int) : _node(node) {}
    NumberValue ReadNumber() const;

    const void* _node;
};

template <typename T> T JsonView::Number() const {
    const NumberValue n = ReadNumber();
    switch (n.kind) {
        case NumberValue::Kind::Unsigned: return static_cast<T>(n.unsignedWhole);
        case NumberValue::Kind::Signed: return static_cast<T>(n.whole);
        default: return static_cast<T>(n.decimal);
    }
}

class JsonValue {
public:
    JsonValue() = default;  // null
    template <typename Tree>
        requires IsJsonTree<Tree>::value
    JsonValue(Tree tree) : _tree(std::make_shared<const Tree>(std::move(tree))) {}

    JsonView view() const { return _tree ? JsonView(_tree.get(), 0) : JsonView::Null(); }

private:
    std::shared_ptr<const void> _tree;  // shared: copies of a loaded definition read the same tree
};

}  // namespace engine
