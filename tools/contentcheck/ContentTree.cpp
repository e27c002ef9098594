/*
 * Turns one content file into a flat list of objects placed in world space and collects broken
 * references on the way. Load reads the file through Read, which keeps parsed files for reuse, and
 * hands its entries to Expand. Expand swaps an instance for its template, applies overrides,
 * checks references, then goes down into the children, so a parent stands before its children in
 * the list and parent indices point backwards. Each Load clears the list but keeps the parsed
 * files.
 */
#include "contentcheck/ContentTree.h"

#include <fstream>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>

namespace contentcheck {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Anything but an array of exactly three numbers counts as left out: the whole fallback is used,
// never a mix of read and default parts.
glm::vec3 Vec3(const json& entry, const char* key, glm::vec3 fallback) {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_array() || it->size() != 3) return fallback;
    for (const json& v : *it)
        if (!v.is_number()) return fallback;
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

// Position, Euler degrees applied z, x, y, and scale, as the engine reads an entry.
glm::mat4 LocalMatrix(const json& entry) {
    const glm::vec3 p = Vec3(entry, "position", glm::vec3(0.0f));
    const glm::vec3 r = glm::radians(Vec3(entry, "rotation", glm::vec3(0.0f)));
    const glm::vec3 s = Vec3(entry, "scale", glm::vec3(1.0f));
    glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
    m = glm::rotate(m, r.y, glm::vec3(0, 1, 0));
    m = glm::rotate(m, r.x, glm::vec3(1, 0, 0));
    m = glm::rotate(m, r.z, glm::vec3(0, 0, 1));
    return glm::scale(m, s);
}

std::string Join(const std::string& parent, const std::string& name) { return parent.empty() ? name : parent + "/" + name; }

}  // namespace

// The empty object is static so that the returned reference stays valid; otherwise it points into
// the component, which must outlive its use.
const json& FieldsOf(const json* component) {
    static const json empty = json::object();
    return component && component->contains("fields") ? (*component)["fields"] : empty;
}

const json* PlacedObject::Component(const std::string& type) const {
    for (const json& c : components)
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

bool PlacedObject::HasComponentEnding(const std::string& suffix) const {
    for (const json& c : components) {
        // The length test comes first because the subtraction is unsigned and would wrap for a
        // type shorter than the suffix. For "TrickRamp" and "Ramp" the comparison starts at
        // character 5.
        const std::string type = c.value("type", "");
        if (type.size() >= suffix.size() && type.compare(type.size() - suffix.size(), suffix.size(), suffix) == 0) return true;
    }
    return false;
}

// Only a reference to the problem list is kept, so the caller's vector must outlive the tree.
ContentTree::ContentTree(std::vector<fs::path> roots, std::vector<Problem>& problems)
    : _roots(std::move(roots)), _problems(problems) {}

// Each root is tried in full before the next: the exact file, the path with .json added, then a
// file whose stem matches. The error codes keep a missing folder from throwing.
bool ContentTree::Exists(const std::string& contentPath) const {
    for (const fs::path& root : _roots) {
        const fs::path p = root / contentPath;
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return true;
        if (fs::is_regular_file(fs::path(p.string() + ".json"), ec)) return true;
        // Sounds and music are named without their extension.
        const fs::path dir = p.parent_path();
        if (fs::is_directory(dir, ec))
            for (const auto& f : fs::directory_iterator(dir, ec))
                if (f.path().stem() == p.filename() && f.is_regular_file()) return true;
    }
    return false;
}

// The first root that can open the file decides: a broken file there is reported and not replaced
// by one from a later root. A file found in no root is only remembered here, and the callers
// report it. The returned pointer stays good while other files are read, since map entries do not
// move.
const json* ContentTree::Read(const std::string& relativeFile) {
    if (auto it = _cache.find(relativeFile); it != _cache.end()) return &it->second;
    if (_broken.count(relativeFile)) return nullptr;
    for (const fs::path& root : _roots) {
        std::ifstream in(root / relativeFile);
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        json doc = json::parse(text.str(), nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            _broken[relativeFile] = true;
            _problems.push_back({relativeFile, "", {}, false, "broken-file", "not a JSON object"});
            return nullptr;
        }
        return &_cache.emplace(relativeFile, std::move(doc)).first->second;
    }
    _broken[relativeFile] = true;
    return nullptr;
}

bool ContentTree::Load(const std::string& relativeFile) {
    _objects.clear();
    _file = relativeFile;
    const json* doc = Read(relativeFile);
    if (!doc) {
        if (!_broken.count(relativeFile) || _cache.count(relativeFile) == 0)
            _problems.push_back({relativeFile, "", {}, false, "missing-file", "the file does not exist"});
        return false;
    }
    // A document with "objects" is a scene with many top entries; any other is taken as a single
    // object, as templates are. Both start from the identity with no parent.
    if (doc->contains("objects")) {
        for (const json& entry : (*doc)["objects"]) Expand(entry, glm::mat4(1.0f), -1, "", true, 0, nullptr, "", 0);
    } else {
        Expand(*doc, glm::mat4(1.0f), -1, "", true, 0, nullptr, "", 0);
    }
    return true;
}

void ContentTree::Expand(const json& given, const glm::mat4& parentWorld, int parent, const std::string& parentPath,
                         bool parentActive, int depth, const json* overrides, const std::string& overridePrefix,
                         int fileRoot) {
    if (!given.is_object()) return;
    // Work on a copy: the given entry may sit in the cached document, which later instances read
    // again.
    json entry = given;
    const json* ownOverrides = overrides;
    std::string ownPrefix = overridePrefix;
    int ownRoot = fileRoot;
    if (given.contains("template") && given["template"].is_string()) {
        const std::string ref = given["template"].get<std::string>();
        const std::string where = Join(parentPath, given.value("name", ref));
        // Depth grows with each level of children, so the limit of 16 ends a template that
        // contains itself.
        const json* tpl = depth < 16 ? Read(ref + ".json") : nullptr;
        if (!tpl) {
            // The index takes the translation column of the local matrix before the product,
            // giving the instance's world position.
            _problems.push_back({_file, where, glm::vec3(parentWorld * LocalMatrix(given)[3]), true, "missing-template",
                                 "names the template \"" + ref + "\", which does not exist"});
            return;
        }
        entry = *tpl;
        // This is the index the object will get, as nothing is added to the list before its own
        // push_back below.
        ownRoot = int(_objects.size());
        // Keys the instance leaves out keep the template's values, while its children are added
        // after the template's own.
        for (const char* key : {"name", "position", "rotation", "scale", "active", "layer"})
            if (given.contains(key)) entry[key] = given[key];
        if (given.contains("children"))
            for (const json& child : given["children"]) entry["children"].push_back(child);
        if (given.contains("overrides") && given["overrides"].is_object()) {
            // An instance with its own overrides replaces those handed down from outside for its
            // whole subtree, and names start afresh from it.
            ownOverrides = &given["overrides"];
            ownPrefix = "";
        }
    }
    const std::string name = entry.value("name", std::string("?"));
    const std::string path = Join(parentPath, name);
    PlacedObject placed;
    placed.path = path;
    // An instance's id belongs to the file that placed it; any other id to the file it is written in.
    placed.id = given.value("id", std::string());
    placed.idScope = given.contains("template") ? fileRoot : ownRoot;
    placed.fileRoot = ownRoot;
    placed.layer = entry.contains("layer") && entry["layer"].is_string() ? entry["layer"].get<std::string>() : "";
    placed.world = parentWorld * LocalMatrix(entry);
    placed.parent = parent;
    placed.active = parentActive && entry.value("active", true);
    if (entry.contains("components") && entry["components"].is_array()) placed.components = entry["components"];
    // Keys are the path below the instance, a colon and the component type. "BoxCollider" reaches
    // the instance's root, "Arm/Blade:BoxCollider" the Blade under its child Arm. Fields are
    // replaced one by one, so those not named keep the template's values.
    if (ownOverrides) {
        for (json& c : placed.components) {
            const std::string type = c.value("type", "");
            const std::string key = ownPrefix.empty() ? type : ownPrefix + ":" + type;
            if (auto it = ownOverrides->find(key); it != ownOverrides->end() && it->is_object())
                for (auto [field, value] : it->items()) c["fields"][field] = value;
        }
    }
    // Checked after the overrides, so a reference that was overridden is judged by its new value.
    for (const json& c : placed.components)
        if (c.contains("fields")) CheckReferences(c["fields"], path + ":" + c.value("type", ""));
    const int self = int(_objects.size());
    // parentWorld may refer to an element of this list, and growing the list can move its
    // elements. It must not be read after this point, which is why the children fetch their parent
    // by index.
    _objects.push_back(std::move(placed));
    if (entry.contains("children") && entry["children"].is_array())
        for (const json& child : entry["children"]) {
            const std::string childPrefix = ownPrefix.empty() ? child.value("name", std::string("?")) : ownPrefix + "/" + child.value("name", std::string("?"));
            Expand(child, _objects[std::size_t(self)].world, self, path, _objects[std::size_t(self)].active, depth + 1, ownOverrides,
                   ownOverrides ? childPrefix : "", ownRoot);
        }
}

// Templates and assets named by field values must exist.
void ContentTree::CheckReferences(const json& value, const std::string& where) {
    if (value.is_object()) {
        if (value.contains("template") && value["template"].is_string()) {
            const std::string ref = value["template"].get<std::string>();
            if (!Exists(ref + ".json"))
                _problems.push_back({_file, where, {}, false, "missing-template", "names the template \"" + ref + "\", which does not exist"});
        }
        for (const auto& [k, v] : value.items()) CheckReferences(v, where);
    } else if (value.is_array()) {
        for (const json& v : value) CheckReferences(v, where);
    } else if (value.is_string()) {
        // Only strings that begin with "assets/" are taken as assets. "assets/mix#Music" is looked
        // up as "assets/mix"; without a '#' the whole string is used.
        const std::string s = value.get<std::string>();
        // "file#part" names a part inside an asset (a mixer's group or snapshot): the file must exist.
        if (s.rfind("assets/", 0) == 0 && !Exists(s.substr(0, s.find('#'))))
            _problems.push_back({_file, where, {}, false, "missing-asset", "names the asset \"" + s + "\", which does not exist"});
    }
}

}  // namespace contentcheck
