#include "engine/core/ContentError.h"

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
        if (++nodes > kMaxNodes || depth > 4) return false;
        if (node->is_structured()) {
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
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

json ParseContentJson(std::string_view text, const std::string& name) {
    int depth = 0;
    bool inString = false, escaped = false;
    std::size_t line = 1;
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
        throw ContentError(name + ": not a readable number: " + e.what());
    }
}

const json& JsonMember(const json& object, const char* key) {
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

std::string IndexPathPart(std::size_t index) {
    // Appended, not "[" + …: GCC 12 warns falsely (-Wrestrict) on that form.
    std::string s = "[";
    s += std::to_string(index);
    s += ']';
    return s;
}

std::string LoadContext::Where() const {
    std::string where = "content/" + file;
    if (!object.empty()) where += ": object \"" + object + "\"";
    if (!component.empty()) where += ", component \"" + component + "\"";
    if (!fieldPath.empty()) {
        std::string f;
        for (const auto& part : fieldPath) {
            if (!part.empty() && part[0] == '[') f += part;
            else f += (f.empty() ? "" : ".") + part;
        }
        where += ", field \"" + f + "\"";
    }
    return where;
}

void LoadContext::Fail(const std::string& expected, const json& got) const {
    throw ContentError(Where() + ": expected " + expected + ", got " + DescribeJson(got));
}

void LoadContext::Fail(const std::string& message) const { throw ContentError(Where() + ": " + message); }

}  // namespace engine
