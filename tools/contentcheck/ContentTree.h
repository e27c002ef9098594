#pragma once
// One content file (a scene or a template) expanded the way the engine builds it: template
// instances replaced by their templates with the instance's placement and overrides, every object
// placed in world space. Broken references are collected as problems instead of stopping.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "contentcheck/Problem.h"

namespace contentcheck {

struct PlacedObject {
    std::string path;        // names from the file's root, "Level/Hazards/Tree"
    std::string id;          // the entry's id, unique within the file it came from
    int fileRoot = 0;        // the object where the file (scene or template) it comes from begins
    int idScope = 0;         // the file root in which its id is meaningful
    std::string layer;       // layer name ("" for Default)
    glm::mat4 world{1.0f};
    nlohmann::json components = nlohmann::json::array();  // {type, fields} with overrides applied
    int parent = -1;
    bool active = true;      // active in the hierarchy

    const nlohmann::json* Component(const std::string& type) const;
    // Has a component whose type ends with the given text ("Ramp" finds "TrickRamp").
    bool HasComponentEnding(const std::string& suffix) const;
    glm::vec3 Position() const { return glm::vec3(world[3]); }
};

// A component's fields, or an empty object when it has none (or there is no component).
const nlohmann::json& FieldsOf(const nlohmann::json* component);

class ContentTree {
public:
    // roots: content folders searched in order for every path (a fixture folder, then the game's).
    ContentTree(std::vector<std::filesystem::path> roots, std::vector<Problem>& problems);

    // Loads "scenes/Name.json" or "templates/level/X.json" (relative to a root). False when the
    // file itself is missing or unreadable (reported).
    bool Load(const std::string& relativeFile);

    const std::vector<PlacedObject>& objects() const { return _objects; }
    const std::string& file() const { return _file; }

    // A content path ("templates/Coin", "assets/music/menu_theme") that resolves in some root.
    bool Exists(const std::string& contentPath) const;
    // The parsed file, or null (reported once) when it is missing or broken.
    const nlohmann::json* Read(const std::string& relativeFile);

private:
    void Expand(const nlohmann::json& entry, const glm::mat4& parentWorld, int parent, const std::string& parentPath,
                bool parentActive, int depth, const nlohmann::json* overrides, const std::string& overridePrefix,
                int fileRoot);
    void CheckReferences(const nlohmann::json& value, const std::string& where);

    std::vector<std::filesystem::path> _roots;
    std::vector<Problem>& _problems;
    std::map<std::string, nlohmann::json> _cache;
    std::map<std::string, bool> _broken;
    std::vector<PlacedObject> _objects;
    std::string _file;
};

}  // namespace contentcheck
