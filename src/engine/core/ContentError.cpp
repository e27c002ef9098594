#include "engine/core/ContentError.h"

namespace engine {

std::string DescribeJson(const json& value) {
    std::string text = value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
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
