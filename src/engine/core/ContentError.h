#pragma once
// Content errors: one precise message naming the file, the place inside it and what was expected.
#include <nlohmann/json.hpp>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

using json = nlohmann::json;
class GameObject;

class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the loader is inside a content file, for error messages, plus the references it must
// resolve once every object of the file exists.
struct LoadContext {
    std::string file;       // path under content/, e.g. "scenes/Tutorial.json"
    std::string object;     // object name or id being built
    std::string component;  // component type being read
    std::vector<std::string> fieldPath;  // field, list index or nested record member
    std::unordered_map<std::string, GameObject*> ids;
    std::vector<std::function<void()>> fixups;

    std::string Where() const;
    [[noreturn]] void Fail(const std::string& expected, const json& got) const;
    [[noreturn]] void Fail(const std::string& message) const;
};

// A member of a JSON object, or null when it is absent.
const json& JsonMember(const json& object, const char* key);
// Fails on the first key of object that is not one of allowed ("a known key of <what> (a, b, …)").
void CheckKnownKeys(const json& object, std::initializer_list<const char*> allowed, LoadContext& ctx, const char* what);

// "[3]": a list index as it appears in a field path.
std::string IndexPathPart(std::size_t index);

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

}  // namespace engine
