/*
 * Formats a problem as one line, such as "content/scenes/A.json: Level/Tree at (1.00, 0.00, 5.00):
 * message [rule]", leaving out an empty object or an unset place.
 */
#include "contentcheck/Problem.h"

#include <cstdio>

namespace contentcheck {

std::string Problem::ToString() const {
    std::string out = "content/" + file;
    if (!object.empty()) out += ": " + object;
    if (hasPlace) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, " at (%.2f, %.2f, %.2f)", place.x, place.y, place.z);
        out += buffer;
    }
    out += ": " + message + " [" + rule + "]";
    return out;
}

}  // namespace contentcheck
