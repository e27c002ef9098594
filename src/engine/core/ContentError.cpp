#include "engine/core/ContentError.h"

namespace engine {

std::string DescribeJson(const json& value) {
    std::string text = value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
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
