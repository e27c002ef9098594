/*
 * Turns a JSON document into game objects, either the root objects of a scene or one prototype
 * tree for a template. Step builds top-level entries through BuildEntry, which makes or clones an
 * object, attaches it, applies placement, components and overrides, and then recurses into the
 * children. They share one LoadContext, which carries the place named in errors, the ids seen so
 * far and the fixups. The fixups run in the Step call that completes the last entry; after that
 * Step just returns true. Code following a _ctx.Fail call relies on it having thrown.
 */
#include "engine/core/SceneLoader.h"

#include <set>

#include "engine/core/Assets.h"
#include "engine/core/ContentJson.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// An entry with a key outside this set is refused, so a misspelt key does not pass unnoticed. A
// new key needs adding here and in the message in BuildEntry.
const std::set<std::string> kEntryKeys = {"id", "name", "layer", "active", "position", "rotation", "scale", "transform",
                                          "components", "children", "template", "overrides"};

}  // namespace

struct SceneBuild::Impl {
    Impl(JsonValue document, std::string file, Scene* scene);
    bool Step(int maxObjects);
    float progress() const;
    GameObject* BuildEntry(const json& entry, GameObject* parent, bool prototype);
    void ApplyPlacementAndFlags(const json& entry, GameObject* go);
    void ReadComponents(const json& list, GameObject* go);
    void ApplyOverrides(const json& overrides, GameObject* root);

    // _kept owns the document that _doc and _entries point into. Members are initialised in the
    // order they are declared, so _kept has to stay above _doc.
    JsonValue _kept;
    const json& _doc;
    LoadContext _ctx;
    Scene* _scene;
    const json* _entries = nullptr;
    std::size_t _next = 0;
    bool _wired = false;
    GameObject* _prototypeRoot = nullptr;
};

// A null scene selects template mode, where the document itself is the single entry; otherwise the
// entries are in its "objects" list. A wrong outer shape already fails here, before an object is
// made.
SceneBuild::Impl::Impl(JsonValue document, std::string file, Scene* scene)
    : _kept(std::move(document)), _doc(Unwrap(_kept.view())), _scene(scene) {
    _ctx.file = std::move(file);
    if (_scene) {
        if (!_doc.is_object() || !_doc.contains("objects") || !_doc["objects"].is_array())
            _ctx.Fail("a scene: an object with a list \"objects\"", _doc);
        _entries = &_doc["objects"];
    } else if (!_doc.is_object()) {
        _ctx.Fail("a template: one object entry", _doc);
    }
}

// With 3 of 12 top-level entries built this gives 0.25, however many children they have. An empty
// scene counts as complete, which also avoids dividing by zero.
float SceneBuild::Impl::progress() const {
    if (!_scene) return _wired ? 1.0f : 0.0f;
    const std::size_t total = _entries->size();
    return total == 0 ? 1.0f : static_cast<float>(_next) / static_cast<float>(total);
}

// The limit counts top-level entries, each with its whole subtree. With 25 entries and a limit of
// 10, three calls build 10, 10 and 5; the third also runs the fixups and returns true. A template
// ignores the limit and is built in one call.
bool SceneBuild::Impl::Step(int maxObjects) {
    if (_wired) return true;
    try {
        if (_scene) {
            for (int n = 0; n < maxObjects && _next < _entries->size(); ++n, ++_next) BuildEntry((*_entries)[_next], nullptr, false);
            if (_next < _entries->size()) return false;
        } else {
            _prototypeRoot = BuildEntry(_doc, nullptr, true);
        }
    } catch (const json::exception& e) {
        // A value of an unexpected kind that a reader's own checks let through.
        _ctx.Fail(e.what());
    }
    // Forget the last object built, so that a failing fixup is not reported under its name.
    _ctx.object.clear();
    _ctx.component.clear();
    _ctx.fieldPath.clear();
    // A reference may point to an object that comes later in the file, so references are wired
    // only after the last entry exists.
    for (auto& fix : _ctx.fixups) fix();
    _ctx.fixups.clear();
    _wired = true;
    return true;
}

// The order of the steps matters. The parent is set before the placement, which is local to it,
// and overrides come before "children", so an override path is looked up among the template's own
// children and not among those this entry adds. A null value for a key read through JsonMember
// counts as absent.
GameObject* SceneBuild::Impl::BuildEntry(const json& entry, GameObject* parent, bool prototype) {
    _ctx.component.clear();
    _ctx.fieldPath.clear();
    if (!entry.is_object()) _ctx.Fail("an object entry", entry);
    const json& name = JsonMember(entry, "name");
    const json& id = JsonMember(entry, "id");
    if (!name.is_null() && !name.is_string()) {
        _ctx.fieldPath = {"name"};
        _ctx.Fail("a string", name);
    }
    if (!id.is_null() && !id.is_string()) {
        _ctx.fieldPath = {"id"};
        _ctx.Fail("a string", id);
    }
    // A provisional name for error messages: the entry's name, else its id. Once the object exists
    // its real name takes over, which for an unnamed template instance is the name the clone came
    // with.
    _ctx.object = name.is_string() ? name.get<std::string>() : id.is_string() ? id.get<std::string>() : "(unnamed)";
    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (!kEntryKeys.count(it.key())) _ctx.Fail("a known key of an object entry (id, name, layer, active, position, "
                                                    "rotation, scale, transform, components, children, template, "
                                                    "overrides)", it.key());

    GameObject* go = nullptr;
    const json& templ = JsonMember(entry, "template");
    if (!templ.is_null()) {
        if (!templ.is_string()) {
            _ctx.fieldPath = {"template"};
            _ctx.Fail("a template path", templ);
        }
        GameObject* proto = codec::TemplatePrototype(templ.get<std::string>(), _ctx);
        // Each instance is a clone, so what this entry changes afterwards does not touch the
        // shared prototype.
        go = detail::CloneDetached(proto);
        if (!name.is_null()) go->name = name.get<std::string>();
    } else {
        go = World::Get().NewObject(name.is_string() ? name.get<std::string>() : "GameObject", nullptr, prototype);
    }
    _ctx.object = go->name;

    // Only top-level entries are put into the scene or marked as a prototype root; a child belongs
    // to its tree through its parent.
    if (parent) go->transform()->SetParent(parent->transform(), false);
    else if (_scene) World::Get().MoveRootToScene(go, _scene);
    else if (prototype) go->transform()->MarkPrototypeRoot();

    if (id.is_string()) {
        if (_ctx.ids.count(id.get<std::string>())) {
            _ctx.fieldPath = {"id"};
            _ctx.Fail("an id not used before in this file", id);
        }
        _ctx.ids[id.get<std::string>()] = go;
    }
    ApplyPlacementAndFlags(entry, go);
    if (const json& comps = JsonMember(entry, "components"); !comps.is_null()) ReadComponents(comps, go);
    if (const json& over = JsonMember(entry, "overrides"); !over.is_null()) ApplyOverrides(over, go);
    if (const json& children = JsonMember(entry, "children"); !children.is_null()) {
        if (!children.is_array()) {
            _ctx.fieldPath = {"children"};
            _ctx.Fail("a list of object entries", children);
        }
        // Building a child overwrites the name in the context. It is put back after each one, so
        // that later errors name the right object.
        const std::string self = _ctx.object;
        for (const auto& child : children) {
            BuildEntry(child, go, prototype);
            _ctx.object = self;
        }
    }
    return go;
}

// The transform is swapped first, because position, rotation and scale are then set on the new
// one, and they win over the same values given in its "fields". Keys that are absent leave the
// object as it is, so a template instance keeps what its template set.
void SceneBuild::Impl::ApplyPlacementAndFlags(const json& entry, GameObject* go) {
    Transform* t = go->transform();
    if (const json& tr = JsonMember(entry, "transform"); !tr.is_null()) {
        _ctx.fieldPath.clear();
        _ctx.component = "transform";
        if (!tr.is_object() || !tr.contains("type") || !tr["type"].is_string()) _ctx.Fail("{\"type\": \"RectTransform\", \"fields\": {…}}", tr);
        const TypeInfo* info = TypeRegistry::Find(tr["type"].get<std::string>());
        if (!info || !info->create) _ctx.Fail("a transform type", tr["type"]);
        // The exact type is compared, so an object that already has the requested transform keeps
        // it and only has its fields read.
        if (typeid(*t) != info->type) {
            auto made = info->create();
            auto* asTransform = dynamic_cast<Transform*>(made.get());
            if (!asTransform) _ctx.Fail("a transform type", tr["type"]);
            // made lets go only after the cast has succeeded; on a failed cast it still owns the
            // component and frees it as the error leaves. Then t is fetched again, since the old
            // transform has been replaced.
            made.release();
            go->ReplaceTransformWith(std::unique_ptr<Transform>(asTransform));
            t = go->transform();
        }
        _ctx.component = info->name;
        if (tr.contains("fields")) info->ReadFields(info->fromComponent(t), tr["fields"], _ctx);
        _ctx.component.clear();
    }
    auto readVec = [&](const char* key, auto apply) {
        const json& v = JsonMember(entry, key);
        if (v.is_null()) return;
        _ctx.fieldPath = {key};
        vec3 value{0.0f};
        Codec<vec3>::Read(v, value, _ctx);
        apply(value);
        _ctx.fieldPath.clear();
    };
    readVec("position", [&](vec3 p) { t->SetLocalPosition(p); });
    readVec("rotation", [&](vec3 e) { t->SetLocalEulerAngles(e); });
    readVec("scale", [&](vec3 s) { t->SetLocalScale(s); });
    if (const json& layer = JsonMember(entry, "layer"); !layer.is_null()) {
        _ctx.fieldPath = {"layer"};
        // An integer must lie within 0 and kCount - 1, and a string must be a known layer name. A
        // value such as -1 passes neither test and ends in the error.
        if (layer.is_number_integer() && layer.get<int>() >= 0 && layer.get<int>() < LayerMask::kCount) go->layer = layer.get<int>();
        else if (layer.is_string() && LayerMask::NameToLayer(layer.get<std::string>()) >= 0)
            go->layer = LayerMask::NameToLayer(layer.get<std::string>());
        else _ctx.Fail("a layer name from layers.json or a number 0 … 31", layer);
        _ctx.fieldPath.clear();
    }
    if (const json& active = JsonMember(entry, "active"); !active.is_null()) {
        _ctx.fieldPath = {"active"};
        if (!active.is_boolean()) _ctx.Fail("true or false", active);
        go->SetActive(active.get<bool>());
        _ctx.fieldPath.clear();
    }
}

// Components are added in list order, and each gets its fields before the next one is made. A
// reader therefore cannot count on components further down the list.
void SceneBuild::Impl::ReadComponents(const json& list, GameObject* go) {
    _ctx.fieldPath = {"components"};
    if (!list.is_array()) _ctx.Fail("a list of components", list);
    _ctx.fieldPath.clear();
    for (const auto& c : list) {
        _ctx.component.clear();
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            _ctx.fieldPath = {"components"};
            _ctx.Fail("a component: {\"type\": \"Name\", \"fields\": {…}}", c);
        }
        const std::string type = c["type"].get<std::string>();
        const TypeInfo* info = TypeRegistry::Find(type);
        // A type that is registered but has no create function is refused as well, since no
        // instance of it can be made.
        if (!info || !info->create) {
            _ctx.fieldPath = {"components"};
            _ctx.Fail("a registered component type", type);
        }
        _ctx.component = type;
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "type" && it.key() != "fields" && it.key() != "enabled") _ctx.Fail("\"type\", \"fields\" or \"enabled\"", it.key());
        Component* made = go->AddComponentOfType(*info);
        if (c.contains("fields")) info->ReadFields(info->fromComponent(made), c["fields"], _ctx);
        if (c.contains("enabled")) {
            _ctx.fieldPath = {"enabled"};
            if (!c["enabled"].is_boolean()) _ctx.Fail("true or false", c["enabled"]);
            // The value is checked for every component, but only a Behaviour has it applied.
            if (auto* b = dynamic_cast<Behaviour*>(made)) b->SetEnabled(c["enabled"].get<bool>());
            _ctx.fieldPath.clear();
        }
        _ctx.component.clear();
    }
}

void SceneBuild::Impl::ApplyOverrides(const json& overrides, GameObject* root) {
    // Keys: "Type" for a component of the instance root, "Child/Path:Type" for one further down.
    _ctx.fieldPath = {"overrides"};
    if (!overrides.is_object()) _ctx.Fail("an object of component overrides", overrides);
    _ctx.fieldPath.clear();
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        const std::string key = it.key();
        // The last colon splits the key: "Body/Arm:Light" gives the path "Body/Arm" and the type
        // "Light", while "Light" alone leaves the path empty and means the root.
        const auto colon = key.rfind(':');
        const std::string path = colon == std::string::npos ? std::string() : key.substr(0, colon);
        const std::string type = colon == std::string::npos ? key : key.substr(colon + 1);
        _ctx.component = key;
        GameObject* target = root;
        if (!path.empty()) {
            Transform* t = root->transform()->Find(path);
            if (!t) _ctx.Fail("the path of a child of this template instance", path);
            target = t->gameObject();
        }
        Component* c = codec::FindComponentByName(target, type);
        // An override changes a component that is already there and does not add one. Its value
        // has the form of a component's "fields" object.
        if (!c) _ctx.Fail("a component that this template instance has", type);
        c->typeInfo()->ReadFields(c->typeInfo()->fromComponent(c), it.value(), _ctx);
    }
    _ctx.component.clear();
}

SceneBuild::SceneBuild(JsonValue document, std::string file, Scene* scene)
    : _impl(std::make_unique<Impl>(std::move(document), std::move(file), scene)) {}

// Defined here because the unique_ptr needs the complete Impl to delete it.
SceneBuild::~SceneBuild() = default;

bool SceneBuild::Step(int maxObjects) { return _impl->Step(maxObjects); }
float SceneBuild::progress() const { return _impl->progress(); }
// Null for a scene build, and for a template until Step has built it.
GameObject* SceneBuild::prototypeRoot() const { return _impl->_prototypeRoot; }

GameObject* SceneBuild::BuildTemplate(const std::string& path) {
    SceneBuild build(JsonValue(ReadContentJson(path)), path, nullptr);
    // One step is enough, as a template is a single top-level entry, and it also wires the
    // references.
    build.Step(1);
    return build.prototypeRoot();
}

void SceneBuild::RegisterTemplateLoader() {
    Assets::RegisterLoader<Template>([](const std::string& path) {
        // "props/Crate" and "props/Crate.json" both become "props/Crate.json", so the check below
        // sees them as one template.
        const std::string file = path.size() > 5 && path.substr(path.size() - 5) == ".json" ? path : path + ".json";
        // Templates nest; one that contains itself, directly or not, would never finish.
        static std::set<std::string> building;
        // The set holds the files being built right now. If A contains B and B contains A, the
        // second request for A finds it still listed and throws.
        if (!building.insert(file).second) throw ContentError("content/" + file + ": the template includes itself");
        try {
            auto made = std::make_shared<Template>(BuildTemplate(file));
            building.erase(file);
            return made;
        } catch (...) {
            // Also taken out on failure, or a later attempt would be mistaken for a template that
            // includes itself.
            building.erase(file);
            throw;
        }
    });
}

}  // namespace engine
