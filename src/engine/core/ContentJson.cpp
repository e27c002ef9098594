/*
 * Turns content text into a JSON tree and gives readers the helpers to walk it. ReadContentJson
 * locates and reads a file, then hands the text to ParseContentJson, which measures the nesting
 * before nlohmann builds the tree. Readers then pick members with JsonMember and reject stray ones
 * with CheckKnownKeys, whose failures go through the LoadContext and quote the value by
 * DescribeJson.
 */
#include "engine/core/ContentJson.h"

#include <utility>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/platform/FileSystem.h"

namespace engine {

namespace {

// Whether printing the value would be long: counted without recursion, stopping early.
bool IsSmall(const json& value) {
    constexpr std::size_t kMaxNodes = 16;
    std::vector<std::pair<const json*, int>> stack{{&value, 0}};
    std::size_t nodes = 0;
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        // The root counts as a node at depth 0. A flat list of 15 numbers makes 16 nodes and is
        // small; with 16 numbers the 17th node ends the walk.
        if (++nodes > kMaxNodes || depth > 4) return false;
        if (node->is_structured()) {
            // Tested before the children are pushed, so a huge list costs nothing here.
            if (node->size() > kMaxNodes) return false;
            for (const json& child : *node) stack.push_back({&child, depth + 1});
        }
    }
    return true;
}

std::string Summary(const json& value) {
    const std::string n = std::to_string(value.size());
    return value.is_array() ? "a list of " + n + " values" : "an object of " + n + " members";
}

}  // namespace

std::string DescribeJson(const json& value) {
    if (value.is_structured() && !IsSmall(value)) return Summary(value);
    // The replace handler substitutes invalid UTF-8; the default one would throw while an error
    // message is being built.
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

json ParseContentJson(std::string_view text, const std::string& name) {
    int depth = 0;
    bool inString = false, escaped = false;
    std::size_t line = 1;
    // Brackets inside strings must not count as nesting, so quotes and backslash escapes are
    // tracked: in "a\"[" the escaped quote does not end the string.
    for (char c : text) {
        if (c == '\n') ++line;
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                throw ContentError(name + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at line " + std::to_string(line));
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        // nlohmann's message carries line and column.
        throw ContentError(name + ": not valid JSON: " + e.what());
    } catch (const json::exception& e) {
        // Reached by errors other than syntax, such as the out_of_range thrown for 1e999;
        // parse_error derives from this type and so has to be caught first.
        throw ContentError(name + ": not a readable number: " + e.what());
    }
}

const json& JsonMember(const json& object, const char* key) {
    // One shared null serves absent members, so the returned reference stays valid, and an absent
    // key looks the same as an explicit null.
    static const json none;
    auto it = object.find(key);
    return it == object.end() ? none : *it;
}

void CheckKnownKeys(const json& object, std::initializer_list<const char*> allowed, LoadContext& ctx, const char* what) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* a : allowed) known = known || it.key() == a;
        if (known) continue;
        std::string list;
        for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
        ctx.Fail(std::string("a known key of ") + what + " (" + list + ")", it.key());
    }
}

json ReadContentJson(const std::string& path) {
    if (!Assets::Exists(path)) throw ContentError("content/" + path + ": file not found");
    const auto text = fs::ReadFile(Assets::FullPath(path));
    // The file can still fail to open after the Exists check, and is then reported the same way.
    if (!text) throw ContentError("content/" + path + ": file not found");
    return ParseContentJson(*text, "content/" + path);
}

}  // namespace engine
