/*
 * Holds the process-wide table of described types and does the work that goes by name: setting
 * fields from JSON, calling methods and finding referenced objects. Reading enters at
 * TypeInfo::ReadFields, which matches each JSON key to a field and runs its read function; the
 * codecs behind those functions come back here for colours and object references. A reference by
 * id is only checked and queued in the LoadContext, and its pointer is set when the queued fixups
 * run, so it may name an object that is read later. A template reference is loaded and assigned at
 * once.
 */
#include "engine/core/Reflection.h"

#include <map>

#include "engine/core/ContentJson.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"

namespace engine {

namespace {
// types owns the descriptions and both maps point into it. Each sits in its own heap block, so the
// references that Add returned stay valid as the vector grows.
struct Registry {
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::map<std::string, TypeInfo*> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
};
// A local static, built at the first call: registrars in other source files run during static
// initialisation, in no fixed order between files, and would find a namespace-level registry not
// yet constructed.
Registry& Types() {
    static Registry registry;
    return registry;
}
}  // namespace

TypeInfo& TypeRegistry::Add(TypeInfo info) {
    auto& r = Types();
    auto owned = std::make_unique<TypeInfo>(std::move(info));
    TypeInfo* raw = owned.get();
    r.byName[raw->name] = raw;
    r.byType[raw->type] = raw;
    r.types.push_back(std::move(owned));
    return *raw;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    auto& r = Types();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

// Matches the exact type only: a class derived from a registered one is not found unless it is
// registered too.
const TypeInfo* TypeRegistry::Find(std::type_index type) {
    auto& r = Types();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

const TypeInfo* TypeInfoFor(const std::type_info& type) { return TypeRegistry::Find(std::type_index(type)); }

const FieldInfo* TypeInfo::FindField(const std::string& n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

// Members whose key is absent keep the value they had, normally their initialiser, while an
// unknown key is an error. ctx.Fail does not return, and the lines after each call rely on that.
void TypeInfo::ReadFields(void* target, JsonView view, LoadContext& ctx) const {
    const json& values = Unwrap(view);
    if (!values.is_object()) ctx.Fail("an object of field values", values);
    for (auto it = values.begin(); it != values.end(); ++it) {
        // Pushed before the lookup, so that the path already includes the key if the lookup or the
        // read fails.
        ctx.fieldPath.push_back(it.key());
        const FieldInfo* f = FindField(it.key());
        if (!f) {
            std::string known;
            for (const auto& field : fields) known += (known.empty() ? "" : ", ") + field.name;
            ctx.Fail("a field of " + (name.empty() ? std::string("this record") : name) +
                     (known.empty() ? std::string(" (it has none)") : " (one of " + known + ")"), it.key());
        }
        f->read(target, it.value(), ctx);
        ctx.fieldPath.pop_back();
    }
}

bool CallMethod(Component* target, const std::string& method, const MethodArg& arg) {
    if (!target || !target->typeInfo()) {
        Log::Error("Cannot call " + method + ": the target has no method table.");
        return false;
    }
    const TypeInfo& info = *target->typeInfo();
    const MethodInfo* m = info.FindMethod(method);
    if (!m) {
        Log::Error(info.name + " has no method named " + method + ".");
        return false;
    }
    // A method without a parameter takes any argument and drops it. Otherwise the kinds must be
    // equal: an Int argument is not converted for a Float method.
    if (m->arg != arg.kind && m->arg != MethodArg::Kind::None) {
        Log::Error(info.name + "." + method + " takes a different argument.");
        return false;
    }
    m->call(info.fromComponent(target), arg);
    return true;
}

void Codec<Color>::Read(JsonView view, Color& v, LoadContext& ctx) {
    const json& j = Unwrap(view);
    const char* what = "a colour: [r, g, b], [r, g, b, a] or \"#RRGGBB\" / \"#RRGGBBAA\"";
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            auto hex = [&](std::size_t at) -> float {
                const std::string part = s.substr(at, 2);
                std::size_t used = 0;
                int value = 0;
                try {
                    value = std::stoi(part, &used, 16);
                } catch (...) {
                    codec::Expected(ctx, what, j);
                }
                // stoi stops at the first character it cannot use: "1G" gives 1 with used at 1,
                // and is refused here.
                if (used != 2) codec::Expected(ctx, what, j);
                return static_cast<float>(value) / 255.0f;
            };
            // "#FF8000" gives 255/255 = 1, 128/255 = about 0.502, 0, and alpha 1 because there is
            // no fourth pair.
            v = Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f);
            return;
        }
        codec::Expected(ctx, what, j);
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) codec::Expected(ctx, what, j);
    // Alpha stays 1 when the array has three numbers. Array values are taken as written, not
    // divided by 255.
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) codec::Expected(ctx, what, j);
        c[i] = j[i].get<float>();
    }
    v = Color(c[0], c[1], c[2], c[3]);
}

namespace codec {

void Expected(LoadContext& ctx, const char* what, JsonView got) { ctx.Fail(what, got); }

// Compares registered names exactly, so a base class's name does not find a derived component;
// Pick handles that case.
Component* FindComponentByName(GameObject* go, const std::string& typeName) {
    for (const auto& c : go->components())
        if (c->typeInfo() && c->typeInfo()->name == typeName) return c.get();
    return nullptr;
}

// Hands out the template's own root, not a copy. A loading error is raised again through ctx,
// which adds the place of the reference.
GameObject* TemplatePrototype(const std::string& path, LoadContext& ctx) {
    try {
        return Assets::Load<Template>(path)->root();
    } catch (const ContentError& e) {
        ctx.Fail(std::string("cannot load template: ") + e.what());
    }
}

void ResolveObjectRef(JsonView view, LoadContext& ctx, std::function<void(GameObject*)> assign) {
    const json& j = Unwrap(view);
    const char* what = "a reference: \"id\", {\"object\": \"id\", \"path\": \"Child\", \"component\": \"Type\"} or {\"template\": \"templates/Name\"}";
    std::string id, path;
    if (j.is_string()) {
        id = j.get<std::string>();
    } else if (j.is_object()) {
        // Tested first, so "template" wins if "object" is given as well.
        if (j.contains("template")) {
            if (!j["template"].is_string()) Expected(ctx, what, j);
            GameObject* proto = TemplatePrototype(j["template"].get<std::string>(), ctx);
            if (j.contains("path") && j["path"].is_string()) {
                Transform* t = proto->transform()->Find(j["path"].get<std::string>());
                if (!t) ctx.Fail("the template has no child \"" + j["path"].get<std::string>() + "\"");
                proto = t->gameObject();
            }
            assign(proto);
            return;
        }
        if (!j.contains("object") || !j["object"].is_string()) Expected(ctx, what, j);
        id = j["object"].get<std::string>();
        if (j.contains("path")) {
            if (!j["path"].is_string()) Expected(ctx, what, j);
            path = j["path"].get<std::string>();
        }
    } else {
        Expected(ctx, what, j);
    }
    // Taken now because fieldPath will have moved on by the time the fixup runs.
    const std::string where = ctx.Where();
    // The fixup keeps a pointer to the table inside ctx, so ctx must outlive its fixups.
    auto* ids = &ctx.ids;
    ctx.fixups.push_back([ids, id, path, where, assign] {
        auto it = ids->find(id);
        if (it == ids->end()) throw ContentError(where + ": no object with id \"" + id + "\" in this file");
        GameObject* go = it->second;
        if (!path.empty()) {
            Transform* t = go->transform()->Find(path);
            if (!t) throw ContentError(where + ": object \"" + id + "\" has no child \"" + path + "\"");
            go = t->gameObject();
        }
        assign(go);
    });
}

}  // namespace codec
}  // namespace engine
