#pragma once
// What a rider meets on one piece of slope (a level scene or a segment), read from its expanded
// content: hazards and barriers as world boxes, pickups as points, ramps, and each moving obstacle
// turned into the footprint a rider meets it on (a forward-moving one where it and the rider meet
// at the lowest and highest level speed, a spinning one as its whole disc, a sliding one over its
// whole range). Moving obstacles revealed too late to react to are noted as problems.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "contentcheck/ContentTree.h"
#include "contentcheck/FairLine.h"

namespace contentcheck {

class SlopeLayout {
public:
    struct Box {
        glm::vec3 min, max;
        std::string name;
        bool Contains(glm::vec3 p) const;
    };
    struct Point {
        glm::vec3 at;
        std::string name;
    };
    struct LateReveal {
        std::string name;
        glm::vec3 at;
        float distance;  // from where it is revealed to where it can first be met
    };

    SlopeLayout(const ContentTree& tree, float baseSpeed, float topSpeed);

    std::vector<Box> hazards;    // where they stand at the start
    std::vector<Box> barriers;
    std::vector<Box> grounds;    // solid "Ground" boxes (ramps excluded)
    std::vector<Point> pickups;
    std::vector<FairLine::Ramp> ramps;
    std::vector<FairLine::Blocker> blockers;  // footprints as met, grown by rider and clearance
    std::vector<LateReveal> lateReveals;
    bool hasGoal = false;
    glm::vec3 goal{0.0f};

private:
    void AddMoving(const ContentTree& tree, int obstacle, float baseSpeed, float topSpeed);
    std::vector<int> _movingHazards;  // object indices of hazards under a moving obstacle
};

}  // namespace contentcheck
