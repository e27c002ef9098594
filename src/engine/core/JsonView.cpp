/*
 * Casts a view's untyped node pointer back to the JSON tree and answers each query from it. A view
 * owns nothing: those made by indexing or by Member point into the same tree, which must outlive
 * them.
 */
#include "engine/core/JsonView.h"

#include "engine/core/ContentJson.h"

namespace engine {

namespace {
const json& Tree(const void* node) { return *static_cast<const json*>(node); }
// Lives as long as the program, so a lookup that finds nothing still yields a view of a real null
// node, on which Member can be called again.
const json& NullTree() {
    static const json none;
    return none;
}
}  // namespace

JsonView JsonView::Null() { return JsonView(NullTree()); }

bool JsonView::IsNull() const { return Tree(_node).is_null(); }
bool JsonView::IsBool() const { return Tree(_node).is_boolean(); }
bool JsonView::IsNumber() const { return Tree(_node).is_number(); }
bool JsonView::IsInteger() const { return Tree(_node).is_number_integer(); }
bool JsonView::IsString() const { return Tree(_node).is_string(); }
bool JsonView::IsArray() const { return Tree(_node).is_array(); }
bool JsonView::IsObject() const { return Tree(_node).is_object(); }

bool JsonView::Bool() const { return Tree(_node).get<bool>(); }
const std::string& JsonView::String() const { return Tree(_node).get_ref<const std::string&>(); }

JsonView::NumberValue JsonView::ReadNumber() const {
    const json& j = Tree(_node);
    NumberValue n;
    // Tested first because the integer test is also true for unsigned values; read as signed, one
    // above the int64 range would turn negative.
    if (j.is_number_unsigned()) {
        n.kind = NumberValue::Kind::Unsigned;
        n.unsignedWhole = j.get<std::uint64_t>();
    } else if (j.is_number_integer()) {
        n.kind = NumberValue::Kind::Signed;
        n.whole = j.get<std::int64_t>();
    } else {
        n.decimal = j.get<double>();
    }
    return n;
}

std::size_t JsonView::Size() const { return Tree(_node).is_structured() ? Tree(_node).size() : 0; }

// The index is not range-checked, so keep it below Size().
JsonView JsonView::operator[](std::size_t index) const { return JsonView(Tree(_node)[index]); }

JsonView JsonView::Member(const char* key) const {
    const json& j = Tree(_node);
    if (!j.is_object()) return Null();
    auto it = j.find(key);
    return it == j.end() ? Null() : JsonView(*it);
}

}  // namespace engine
