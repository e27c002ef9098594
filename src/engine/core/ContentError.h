#pragma once
// Content errors: one precise message naming the file, the place inside it and what was expected.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/JsonView.h"

namespace engine {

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
    [[noreturn]] void Fail(const std::string& expected, JsonView got) const;
    // As above for a text that stood where the value was expected (a key, a name), quoted as JSON quotes it.
    [[noreturn]] void Fail(const std::string& expected, std::string_view gotText) const;
    [[noreturn]] void Fail(const std::string& message) const;
};

// "[3]": a list index as it appears in a field path.
std::string IndexPathPart(std::size_t index);

// Whether e is the JSON tree's own error: a value of an unexpected kind that a reader's checks let
// through. Callers that end a run on a content error end it on this one too.
bool IsUnreadableContent(const std::exception& e);

}  // namespace engine
