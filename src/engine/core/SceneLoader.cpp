#include "engine/core/SceneLoader.h"

#include <algorithm>
#include <map>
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
const std::set<std::string> kEntryKeys = {"id", "name", "layer", "active", "position", "rotation", "scale", "transform",
                                          "components", "children", "template", "overrides"};

std::size_t CountEntries(const json& entry) {
    std::size_t n = 1;
    if (entry.is_object())
        if (auto it = entry.find("children"); it != entry.end() && it->is_array())
            for (const auto& child : *it) n += CountEntries(child);
    return n;
}

// Template files read ahead by a stepped build, taken by the template loader when it builds them.
std::map<std::string, json>& ReadAhead() {
    static std::map<std::string, json> docs;
    return docs;
}

std::string TemplateFile(const std::string& path) {
    return path.size() > 5 && path.substr(path.size() - 5) == ".json" ? path : path + ".json";
}

// Every "templates/…" text in a document, in order.
void TemplateNames(const json& j, std::vector<std::string>& out) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s.starts_with("templates/")) out.push_back(s);
    } else if (j.is_structured()) {
        for (const auto& v : j) TemplateNames(v, out);
    }
}

int CountTree(const Transform* t) {
    int n = 1;
    for (const Transform* child : t->children()) n += CountTree(child);
    return n;
}

}  // namespace

struct SceneBuild::Impl {
    Impl(JsonValue document, std::string file, Scene* scene);
    ~Impl();
    bool Step(int maxObjects);
    float progress() const;
    // One entry without its children: the objects it made (a template instance's whole tree).
    int BuildEntry(const json& entry, GameObject* parent, bool prototype, GameObject*& made);
    void PushChildren(const json& entry, GameObject* go);
    // One piece of making the named templates' prototypes; false when none is left. Problems are
    // left for the build itself to report, where the error names the object and field.
    bool WarmNextTemplate(int& objects);
    void QueueTemplatesOf(const json& doc);
    void ApplyPlacementAndFlags(const json& entry, GameObject* go);
    void ReadComponents(const json& list, GameObject* go);
    void ApplyOverrides(const json& overrides, GameObject* root);

    // Entries whose children are still to be built, innermost last.
    struct Pending {
        const json* children;
        std::size_t next;
        GameObject* parent;
        std::string name;
    };
    struct Warming {
        std::string path;  // as the file names it ("templates/Rider")
        bool read = false;
    };

    JsonValue _kept;
    const json& _doc;
    LoadContext _ctx;
    Scene* _scene;
    const json* _entries = nullptr;
    std::size_t _next = 0;
    std::vector<Pending> _pending;
    std::size_t _total = 0, _built = 0;
    std::vector<Warming> _warming;  // the innermost last
    std::vector<std::string> _warmingSkipped;
    bool _wired = false;
    GameObject* _prototypeRoot = nullptr;
};

SceneBuild::Impl::Impl(JsonValue document, std::string file, Scene* scene)
    : _kept(std::move(document)), _doc(Unwrap(_kept.view())), _scene(scene) {
    _ctx.file = std::move(file);
    if (_scene) {
        if (!_doc.is_object() || !_doc.contains("objects") || !_doc["objects"].is_array())
            _ctx.Fail("a scene: an object with a list \"objects\"", _doc);
        _entries = &_doc["objects"];
        for (const auto& entry : *_entries) _total += CountEntries(entry);
        QueueTemplatesOf(_doc);
    } else if (!_doc.is_object()) {
        _ctx.Fail("a template: one object entry", _doc);
    }
}

SceneBuild::Impl::~Impl() {
    // A load given up (replaced, failed) leaves nothing read ahead for a later content folder.
    for (const Warming& w : _warming)
        if (w.read) ReadAhead().erase(TemplateFile(w.path));
}

float SceneBuild::Impl::progress() const {
    if (!_scene) return _wired ? 1.0f : 0.0f;
    return _total == 0 ? 1.0f : static_cast<float>(_built) / static_cast<float>(_total);
}

bool SceneBuild::Impl::Step(int maxObjects) {
    if (_wired) return true;
    try {
        GameObject* made = nullptr;
        if (!_scene) {
            BuildEntry(_doc, nullptr, true, made);
            _prototypeRoot = made;
            PushChildren(_doc, made);
        }
        const bool prototype = !_scene;
        int objects = 0;
        while (!prototype && objects < maxObjects && WarmNextTemplate(objects)) {
        }
        while (prototype || objects < maxObjects) {
            if (_pending.empty()) {
                if (prototype || _next >= _entries->size()) break;
                const json& entry = (*_entries)[_next++];
                objects += BuildEntry(entry, nullptr, false, made);
                PushChildren(entry, made);
                continue;
            }
            Pending& top = _pending.back();
            if (top.next >= top.children->size()) {
                _pending.pop_back();
                continue;
            }
            const json& child = (*top.children)[top.next++];
            GameObject* parent = top.parent;
            _ctx.object = top.name;
            objects += BuildEntry(child, parent, prototype, made);
            PushChildren(child, made);  // top may move: it is not used after this
        }
        if (!_pending.empty() || (_scene && _next < _entries->size())) return false;
    } catch (const json::exception& e) {
        // A value of an unexpected kind that a reader's own checks let through.
        _ctx.Fail(e.what());
    }
    _ctx.object.clear();
    _ctx.component.clear();
    _ctx.fieldPath.clear();
    for (auto& fix : _ctx.fixups) fix();
    _ctx.fixups.clear();
    _wired = true;
    return true;
}

void SceneBuild::Impl::QueueTemplatesOf(const json& doc) {
    std::vector<std::string> names;
    TemplateNames(doc, names);
    // Reversed, so the first named is made first.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const bool queued = std::any_of(_warming.begin(), _warming.end(), [&](const Warming& w) { return w.path == *it; });
        const bool skipped = std::find(_warmingSkipped.begin(), _warmingSkipped.end(), *it) != _warmingSkipped.end();
        if (!queued && !skipped && !Assets::IsLoaded<Template>(*it)) _warming.push_back({*it});
    }
}

bool SceneBuild::Impl::WarmNextTemplate(int& objects) {
    while (!_warming.empty()) {
        Warming& w = _warming.back();
        const std::string path = w.path;
        if (Assets::IsLoaded<Template>(path)) {
            _warming.pop_back();
            continue;
        }
        const std::string file = TemplateFile(path);
        if (!w.read) {
            w.read = true;
            try {
                json doc = ReadContentJson(file);
                objects += static_cast<int>(CountEntries(doc));
                QueueTemplatesOf(doc);  // what it contains is made before it
                ReadAhead()[file] = std::move(doc);
            } catch (const ContentError&) {
                _warming.pop_back();
                _warmingSkipped.push_back(path);
            }
            return true;
        }
        _warming.pop_back();
        try {
            objects += CountTree(Assets::Load<Template>(path)->root()->transform());
        } catch (const ContentError&) {
            _warmingSkipped.push_back(path);
        }
        ReadAhead().erase(file);
        return true;
    }
    return false;
}

void SceneBuild::Impl::PushChildren(const json& entry, GameObject* go) {
    const json& children = JsonMember(entry, "children");
    if (children.is_null()) return;
    if (!children.is_array()) {
        _ctx.fieldPath = {"children"};
        _ctx.Fail("a list of object entries", children);
    }
    if (!children.empty()) _pending.push_back({&children, 0, go, go->name});
}

int SceneBuild::Impl::BuildEntry(const json& entry, GameObject* parent, bool prototype, GameObject*& made) {
    ++_built;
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
        go = detail::CloneDetached(proto);
        if (!name.is_null()) go->name = name.get<std::string>();
    } else {
        go = World::Get().NewObject(name.is_string() ? name.get<std::string>() : "GameObject", nullptr, prototype);
    }
    _ctx.object = go->name;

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
    made = go;
    return templ.is_null() ? 1 : CountTree(go->transform());
}

void SceneBuild::Impl::ApplyPlacementAndFlags(const json& entry, GameObject* go) {
    Transform* t = go->transform();
    if (const json& tr = JsonMember(entry, "transform"); !tr.is_null()) {
        _ctx.fieldPath.clear();
        _ctx.component = "transform";
        if (!tr.is_object() || !tr.contains("type") || !tr["type"].is_string()) _ctx.Fail("{\"type\": \"RectTransform\", \"fields\": {…}}", tr);
        const TypeInfo* info = TypeRegistry::Find(tr["type"].get<std::string>());
        if (!info || !info->create) _ctx.Fail("a transform type", tr["type"]);
        if (typeid(*t) != info->type) {
            auto made = info->create();
            auto* asTransform = dynamic_cast<Transform*>(made.get());
            if (!asTransform) _ctx.Fail("a transform type", tr["type"]);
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
        if (!c) _ctx.Fail("a component that this template instance has", type);
        c->typeInfo()->ReadFields(c->typeInfo()->fromComponent(c), it.value(), _ctx);
    }
    _ctx.component.clear();
}

SceneBuild::SceneBuild(JsonValue document, std::string file, Scene* scene)
    : _impl(std::make_unique<Impl>(std::move(document), std::move(file), scene)) {}

SceneBuild::~SceneBuild() = default;

bool SceneBuild::Step(int maxObjects) { return _impl->Step(maxObjects); }
float SceneBuild::progress() const { return _impl->progress(); }
GameObject* SceneBuild::prototypeRoot() const { return _impl->_prototypeRoot; }

GameObject* SceneBuild::BuildTemplate(const std::string& path) {
    json doc;
    if (auto ahead = ReadAhead().find(path); ahead != ReadAhead().end()) {
        doc = std::move(ahead->second);
        ReadAhead().erase(ahead);
    } else {
        doc = ReadContentJson(path);
    }
    SceneBuild build(JsonValue(std::move(doc)), path, nullptr);
    build.Step(1);
    return build.prototypeRoot();
}

void SceneBuild::RegisterTemplateLoader() {
    Assets::RegisterLoader<Template>([](const std::string& path) {
        const std::string file = TemplateFile(path);
        // Templates nest; one that contains itself, directly or not, would never finish.
        static std::set<std::string> building;
        if (!building.insert(file).second) throw ContentError("content/" + file + ": the template includes itself");
        try {
            auto made = std::make_shared<Template>(BuildTemplate(file));
            building.erase(file);
            return made;
        } catch (...) {
            building.erase(file);
            throw;
        }
    });
}

}  // namespace engine
