#pragma once
// The engine's JSON tree (nlohmann) and what its content readers share: parsing with the depth and
// number limits, members, known keys and the brief "got …" description in messages. Engine sources
// only; headers the game sees use JsonView.
#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/ContentError.h"
#include "engine/core/JsonView.h"

namespace engine {

using json = nlohmann::json;

template <> struct IsJsonTree<json> : std::true_type {};

inline const json& Unwrap(JsonView view) { return *static_cast<const json*>(view.node()); }

// A member of a JSON object, or null when it is absent.
const json& JsonMember(const json& object, const char* key);
// Fails on the first key of object that is not one of allowed ("a known key of <what> (a, b, …)").
void CheckKnownKeys(const json& object, std::initializer_list<const char*> allowed, LoadContext& ctx, const char* what);

// Describes a JSON value briefly for "got …" in messages; a large or deeply nested value is
// summarised rather than printed.
std::string DescribeJson(const json& value);

// Content files nest a few dozen levels at most; deeper text is refused before it is parsed, so
// nothing that walks a document recursively can run out of stack.
inline constexpr int kMaxJsonDepth = 256;

// Parses the text of a file named `name` (as messages show it, e.g. "content/scenes.json"). Bad
// syntax, a number beyond a double ("1e999") and nesting deeper than kMaxJsonDepth each become one
// ContentError naming the file.
json ParseContentJson(std::string_view text, const std::string& name);

// Reads a content file (a path under content/) as JSON; the error names the file and the parse position.
json ReadContentJson(const std::string& path);

}  // namespace engine
