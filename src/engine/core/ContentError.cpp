/*
 * Builds the text of content errors and throws it. Where turns the context's file, object,
 * component and field path into a location, and the Fail overloads append the problem to it and
 * throw ContentError, so control does not return to the reader that called them.
 */
#include "engine/core/ContentError.h"

#include "engine/core/ContentJson.h"

namespace engine {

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
            // An index joins without a dot: the parts "waves", "[3]", "count" give waves[3].count.
            if (!part.empty() && part[0] == '[') f += part;
            else f += (f.empty() ? "" : ".") + part;
        }
        where += ", field \"" + f + "\"";
    }
    return where;
}

void LoadContext::Fail(const std::string& expected, JsonView got) const {
    throw ContentError(Where() + ": expected " + expected + ", got " + DescribeJson(Unwrap(got)));
}

// json(gotText) is a JSON string, so the shared overload prints the text quoted and escaped.
void LoadContext::Fail(const std::string& expected, std::string_view gotText) const { Fail(expected, json(gotText)); }

void LoadContext::Fail(const std::string& message) const { throw ContentError(Where() + ": " + message); }

bool IsUnreadableContent(const std::exception& e) { return dynamic_cast<const json::exception*>(&e) != nullptr; }

}  // namespace engine
