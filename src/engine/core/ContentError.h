#pragma once
// Content errors: one precise message naming the file, the place inside it and what was expected.
#include <nlohmann/json.hpp>

#include <functional>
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

// "[3]": a list index as it appears in a field path.
std::string IndexPathPart(std::size_t index);

// Describes a JSON value briefly for "got …" in messages.
std::string DescribeJson(const json& value);

}  // namespace engine
