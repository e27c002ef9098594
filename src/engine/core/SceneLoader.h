#pragma once
// Builds objects from content files: scenes (content/scenes/NAME.json) and templates
// (content/templates/NAME.json). The format is documented in content/README.md.
//
// A build can run in steps (a scene loaded over several frames); references between objects are
// resolved once every object of the file exists. Any problem throws a ContentError naming the file,
// the object, the component and the field.
#include <memory>
#include <string>

#include "engine/core/ContentError.h"
#include "engine/core/JsonView.h"

namespace engine {

class GameObject;
class Scene;

class SceneBuild {
public:
    // Objects go into scene (which stays unloaded, so nothing activates) or, with a null scene,
    // into a single prototype tree (a template file).
    SceneBuild(JsonValue document, std::string file, Scene* scene);
    ~SceneBuild();

    // Builds up to maxObjects top-level entries; true once every object is built and wired.
    bool Step(int maxObjects);
    float progress() const;  // 0 … 1 over top-level entries
    GameObject* prototypeRoot() const;

    // Builds a template file's prototype tree at once.
    static GameObject* BuildTemplate(const std::string& path);
    static void RegisterTemplateLoader();

private:
    struct Impl;  // the document, the place reached and the references still to wire
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
