#pragma once
// The content checker: proves every level scene and every endless segment fair and whole. For each
// it checks that an open line exists from entry to exit for a rider with the game's steering and
// reaction (FairnessFigures), that no pickup sits inside a hazard or a barrier, that every pool tag
// used has a pool, that every template, asset, clip and locale key named exists, and that each
// segment's entry and exit match the pool list it is in. Used by `pd_check_content` and the tests.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "contentcheck/ContentTree.h"
#include "contentcheck/Problem.h"

namespace contentcheck {

class ContentChecker {
public:
    // roots: content folders searched in order (a fixture folder first, then the game's own).
    explicit ContentChecker(std::vector<std::filesystem::path> roots);

    // Every scene of scenes.json, and every segment the scenes' pools name.
    std::vector<Problem> CheckAll();
    // One scene by name (content/scenes/NAME.json), with the segments its pools name.
    std::vector<Problem> CheckScene(const std::string& name);

private:
    struct Speeds {
        float base = 10.0f, top = 20.0f;
    };
    void SceneRules(ContentTree& tree);
    void LevelLine(const ContentTree& tree);
    void PoolRules(const ContentTree& tree, const Speeds& speeds);
    void SegmentRules(const std::string& templatePath, const std::string& list, const Speeds& speeds);
    void PickupRules(const ContentTree& tree);
    void LocaleAndClipRules(const ContentTree& tree);
    void Report(const std::string& file, const std::string& object, const glm::vec3* place, const std::string& rule,
                const std::string& message);
    const std::set<std::string>& LocaleKeys(const std::string& code);

    std::vector<std::filesystem::path> _roots;
    std::vector<Problem> _problems;
    std::set<std::string> _segmentsDone;
};

}  // namespace contentcheck
