#pragma once
// Content errors: one precise message naming the file, the place inside it and what was expected.
#include <nlohmann/json.hpp>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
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
    std::string file;       // path under content/, e.g. "scenes/Practice.json"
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

// Describes a JSON value briefly for "got …" in messages.
std::string DescribeJson(const json& value);

}  // namespace engine
