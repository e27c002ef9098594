#pragma once
// Builds objects from content files: scenes (content/scenes/NAME.json) and templates
// (content/templates/NAME.json). The format is documented in content/README.md.
//
// A build can run in steps (a scene loaded over several frames); references between objects are
// resolved once every object of the file exists. A stepped scene build first makes the prototypes
// of the templates the file names, innermost first, one file read or one prototype per piece, so
// no template (nor the template a behaviour instantiates when the scene wakes) is one long step. Any problem throws a ContentError naming the file,
// the object, the component and the field.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ContentError.h"

namespace engine {

class GameObject;
class Scene;

class SceneBuild {
public:
    // Objects go into scene (which stays unloaded, so nothing activates) or, with a null scene,
    // into a single prototype tree (a template file).
    SceneBuild(json document, std::string file, Scene* scene);
    ~SceneBuild();

    // Builds objects until maxObjects more exist (children count, and so does every object of a
    // template instance; one entry is never split, so a step may pass the budget by one instance);
    // true once every object is built and wired.
    bool Step(int maxObjects);
    float progress() const;  // 0 … 1 over the file's object entries, children included
    GameObject* prototypeRoot() const { return _prototypeRoot; }

    // Builds a template file's prototype tree at once.
    static GameObject* BuildTemplate(const std::string& path);
    static void RegisterTemplateLoader();

private:
    // One entry without its children: the objects it made (a template instance's whole tree).
    int BuildEntry(const json& entry, GameObject* parent, bool prototype, GameObject*& made);
    // Entries whose children are still to be built, innermost last.
    struct Pending {
        const json* children;
        std::size_t next;
        GameObject* parent;
        std::string name;
    };
    void PushChildren(const json& entry, GameObject* go);
    // One piece of making the named templates' prototypes; false when none is left. Problems are
    // left for the build itself to report, where the error names the object and field.
    bool WarmNextTemplate(int& objects);
    void QueueTemplatesOf(const json& doc);
    struct Warming {
        std::string path;  // as the file names it ("templates/Rider")
        bool read = false;
    };
    std::vector<Warming> _warming;  // the innermost last
    std::vector<std::string> _warmingSkipped;
    void ApplyPlacementAndFlags(const json& entry, GameObject* go);
    void ReadComponents(const json& list, GameObject* go);
    void ApplyOverrides(const json& overrides, GameObject* root);

    json _doc;
    LoadContext _ctx;
    Scene* _scene;
    const json* _entries = nullptr;
    std::size_t _next = 0;
    std::vector<Pending> _pending;
    std::size_t _total = 0, _built = 0;
    bool _wired = false;
    GameObject* _prototypeRoot = nullptr;
};

}  // namespace engine
