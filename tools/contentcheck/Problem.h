#pragma once
// One thing the content checker found wrong: the file, the object inside it, where it stands and
// what is wrong.
#include <string>

#include <glm/glm.hpp>

namespace contentcheck {

struct Problem {
    std::string file;
    std::string object;
    glm::vec3 place{0.0f};
    bool hasPlace = false;
    std::string rule;     // short name of the rule broken ("open-line", "pickup-in-hazard", …)
    std::string message;

    std::string ToString() const;
};

}  // namespace contentcheck
