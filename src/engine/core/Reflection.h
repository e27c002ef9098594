/*
 * Turns each class's Describe into a table of type-erased functions, so that loading, copying and
 * calling can work on a void* and a name. Schema<T> wraps every member pointer in functions that
 * cast the void* back to T and pass the member to Codec<F>, chosen at compile time from the
 * member's type. Component tables go to TypeRegistry during static initialisation, while plain
 * records build theirs in RecordInfo at first use. A copy takes two steps: copy assigns the
 * members, references included, and remap then redirects the references whose targets were copied
 * too.
 */
#pragma once
// Fields and methods by name. Each behaviour, component and plain record describes itself once,
// in its own source file:
//
//   void CharacterMotor::Describe(Schema<CharacterMotor>& s) {
//       s.Field("_jumpHeight", &CharacterMotor::_jumpHeight);   // default: the member's initialiser
//       s.Method("Jump", &CharacterMotor::Jump);
//   }
//   REGISTER_BEHAVIOUR(CharacterMotor);
//
// Content files set fields through these descriptions; Instantiate copies the described fields and
// remaps the references among them; Invoke and scene-data bindings call methods by name.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/ContentError.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/RecycledBlocks.h"

namespace engine {

// Only declared at this point: GameObject.h is included near the end of this header, and
// Codec<Ref<T>>::Pick, which needs the full types, is defined after it.
class Component;
class GameObject;
class Transform;

// Built for every copy; its nodes come from recycled blocks, so copying while a level runs costs the
// heap nothing once the first copies have been made.
using RemapTable = std::unordered_map<const Object*, Object*, std::hash<const Object*>, std::equal_to<const Object*>,
                                      RecycledAllocator<std::pair<const Object* const, Object*>>>;

// kind tells which one of the values counts; the others keep their defaults.
struct MethodArg {
    enum class Kind { None, Int, Float, String, Bool };
    Kind kind = Kind::None;
    int i = 0;
    float f = 0.0f;
    std::string s;
    bool b = false;
};

// The void* in all three must be the address of an object of the described type itself; the
// functions cast it back without a check. copy takes the destination first.
struct FieldInfo {
    std::string name;
    std::function<void(void*, JsonView, LoadContext&)> read;
    std::function<void(void*, const void*)> copy;
    std::function<void(void*, const RemapTable&)> remap;
};

// call does not look at the argument's kind: it reads the one member its method needs. CallMethod
// compares the kinds beforehand.
struct MethodInfo {
    std::string name;
    MethodArg::Kind arg = MethodArg::Kind::None;
    std::function<void(void*, const MethodArg&)> call;
};

// For plain records only type, fields and methods are filled: name stays empty, and create and
// fromComponent must not be called.
struct TypeInfo {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::function<std::unique_ptr<Component>()> create;  // components only
    // Turns a Component* of this type into the void* the field functions expect.
    std::function<void*(Component*)> fromComponent;

    // The result points into fields, so it is valid only until that vector changes.
    const FieldInfo* FindField(const std::string& n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
    void ReadFields(void* target, JsonView fields, LoadContext& ctx) const;
};

// Find gives null for an unknown type. Plain records are not entered here; RecordInfo holds
// theirs.
class TypeRegistry {
public:
    static TypeInfo& Add(TypeInfo info);
    static const TypeInfo* Find(const std::string& name);
    static const TypeInfo* Find(std::type_index type);
};

// ---- codecs: how one field type is read from JSON and remapped after a copy ----

template <typename T> struct EnumNames {
    // An enum without DESCRIBE_ENUM has no names, so its codec accepts integers only.
    static const std::vector<std::pair<std::string, int>>& Get() {
        static const std::vector<std::pair<std::string, int>> none;
        return none;
    }
};
// Takes one {name, value} pair per name, as in DESCRIBE_ENUM(E, {"A", 0}, {"B", 1}); a scoped
// enumerator needs a cast to int. Use it outside other namespaces and before the first use of
// Codec<E>, since it specialises engine::EnumNames.
#define DESCRIBE_ENUM(E, ...)                                                        \
    template <> struct engine::EnumNames<E> {                                        \
        static const std::vector<std::pair<std::string, int>>& Get() {               \
            static const std::vector<std::pair<std::string, int>> names{__VA_ARGS__}; \
            return names;                                                             \
        }                                                                             \
    }

// Left undefined on purpose of the overloads below: a field of a type that none of them covers
// fails to compile instead of being skipped at run time.
template <typename T, typename = void> struct Codec;

template <typename T> struct Schema;
// Components are excluded although they have a Describe too: they are reached through Ref and are
// not read in place as values.
template <typename T>
concept DescribedRecord = requires(Schema<T>& s) { T::Describe(s); } && !std::is_base_of_v<Component, T>;

template <typename T>
const TypeInfo& RecordInfo();

namespace codec {
// Never returns, so codecs carry on after the call as if their check had passed.
[[noreturn]] void Expected(LoadContext& ctx, const char* what, JsonView got);
// assign runs during the call for a template reference, but from a queued fixup for an id.
// Whatever it captures must still be valid then.
void ResolveObjectRef(JsonView j, LoadContext& ctx, std::function<void(GameObject*)> assign);
GameObject* TemplatePrototype(const std::string& path, LoadContext& ctx);
Component* FindComponentByName(GameObject* go, const std::string& typeName);
}  // namespace codec

template <typename T>
struct Codec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(JsonView j, T& v, LoadContext& ctx) {
        if (!j.IsNumber()) codec::Expected(ctx, std::is_integral_v<T> ? "an integer" : "a number", j);
        // A float member takes 3 as well as 2.5; an int member refuses 2.5 rather than cutting it
        // to 2.
        if constexpr (std::is_integral_v<T>) {
            if (!j.IsInteger()) codec::Expected(ctx, "an integer", j);
        }
        v = j.Number<T>();
    }
    static void Remap(T&, const RemapTable&) {}
};

template <> struct Codec<bool> {
    static void Read(JsonView j, bool& v, LoadContext& ctx) {
        if (!j.IsBool()) codec::Expected(ctx, "true or false", j);
        v = j.Bool();
    }
    static void Remap(bool&, const RemapTable&) {}
};

template <> struct Codec<std::string> {
    static void Read(JsonView j, std::string& v, LoadContext& ctx) {
        if (!j.IsString()) codec::Expected(ctx, "a string", j);
        v = j.String();
    }
    static void Remap(std::string&, const RemapTable&) {}
};

template <typename T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Read(JsonView j, T& v, LoadContext& ctx) {
        const auto& names = EnumNames<T>::Get();
        // A number is taken as it stands, without a check that the enum has a name for it.
        if (j.IsInteger()) {
            v = static_cast<T>(j.Number<int>());
            return;
        }
        if (j.IsString()) {
            for (const auto& [n, value] : names)
                if (n == j.String()) {
                    v = static_cast<T>(value);
                    return;
                }
        }
        std::string expected = "one of";
        for (const auto& [n, value] : names) expected += " " + n;
        if (names.empty()) expected = "an integer";
        codec::Expected(ctx, expected.c_str(), j);
    }
    static void Remap(T&, const RemapTable&) {}
};

template <typename V>
struct Codec<V, std::enable_if_t<std::is_same_v<V, vec2> || std::is_same_v<V, vec3> || std::is_same_v<V, vec4>>> {
    static constexpr int N = V::kSize;
    static void Read(JsonView j, V& v, LoadContext& ctx) {
        // Indexed by N; the first two entries only fill the places of sizes 0 and 1.
        static const char* what[] = {"", "", "an array of 2 numbers", "an array of 3 numbers", "an array of 4 numbers"};
        if (!j.IsArray() || j.Size() != static_cast<std::size_t>(N)) codec::Expected(ctx, what[N], j);
        for (int i = 0; i < N; ++i) {
            const JsonView e = j[static_cast<std::size_t>(i)];
            if (!e.IsNumber()) codec::Expected(ctx, what[N], j);
            v[i] = e.Number<float>();
        }
    }
    static void Remap(V&, const RemapTable&) {}
};

template <> struct Codec<Color> {
    static void Read(JsonView j, Color& v, LoadContext& ctx);
    static void Remap(Color&, const RemapTable&) {}
};

template <typename T>
struct Codec<Ref<T>> {
    static void Read(JsonView j, Ref<T>& v, LoadContext& ctx) {
        if (j.IsNull()) {
            v.Reset();
            return;
        }
        const JsonView named = j.Member("component");
        const std::string component = named.IsString() ? named.String() : std::string();
        // The field's address is kept until the fixup runs, so the object or list entry holding
        // this Ref must not move or be freed before that.
        Ref<T>* target = &v;
        const std::string where = ctx.Where();
        codec::ResolveObjectRef(j, ctx, [target, component, where](GameObject* go) {
            T* found = Pick(go, component);
            if (!found) throw ContentError(where + ": the referenced object has no component of the expected kind" +
                                           (component.empty() ? std::string() : " \"" + component + "\""));
            *target = Ref<T>(found);
        });
    }
    // A target found in the table is replaced by its copy; one outside the copied set is kept. If
    // A and its child B are copied, a Ref to B comes to point at the new B, while a Ref to some C
    // elsewhere still points at C. Empty or dead references are left alone.
    static void Remap(Ref<T>& v, const RemapTable& table) {
        if (!v) return;
        auto it = table.find(v.Get());
        // The cast is unchecked: the table must pair each object with a copy of the same type.
        if (it != table.end()) v = Ref<T>(static_cast<T*>(it->second));
    }
    static T* Pick(GameObject* go, const std::string& component);
};

template <typename T>
struct Codec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static void Read(JsonView j, std::shared_ptr<T>& v, LoadContext& ctx) {
        if (j.IsNull()) {
            v.reset();
            return;
        }
        if (!j.IsString()) codec::Expected(ctx, "an asset path", j);
        // Loaded during the read, without a fixup, since an asset does not depend on the ids of
        // the file being read.
        try {
            v = Assets::Load<T>(j.String());
        } catch (const ContentError& e) {
            ctx.Fail(std::string("cannot load asset: ") + e.what());
        }
    }
    // Nothing to redirect: a copied object shares the asset with its original.
    static void Remap(std::shared_ptr<T>&, const RemapTable&) {}
};

template <typename T, typename A>
struct Codec<std::vector<T, A>> {
    static void Read(JsonView j, std::vector<T, A>& v, LoadContext& ctx) {
        if (!j.IsArray()) codec::Expected(ctx, "a list", j);
        // Emptied before the resize so that every entry starts from its default value. Otherwise a
        // record entry that omits a key would keep what the old entry held there.
        v.clear();
        const std::size_t size = j.Size();
        v.resize(size);  // sized first so that pending reference fixups keep valid addresses
        for (std::size_t i = 0; i < size; ++i) {
            // Built by appending: GCC 12 warns falsely (-Wrestrict) on "[" + std::string&&.
            std::string index = "[";
            index += std::to_string(i);
            index += ']';
            ctx.fieldPath.push_back(std::move(index));
            Codec<T>::Read(j[i], v[i], ctx);
            ctx.fieldPath.pop_back();
        }
    }
    // Goes through the element's codec, so lists of lists and lists of records are remapped down
    // to the references inside them.
    static void Remap(std::vector<T, A>& v, const RemapTable& table) {
        for (auto& e : v) Codec<T>::Remap(e, table);
    }
};

// Lists of flags are packed by the standard library, so they are read entry by entry.
template <>
struct Codec<std::vector<bool>> {
    static void Read(JsonView j, std::vector<bool>& v, LoadContext& ctx) {
        if (!j.IsArray()) codec::Expected(ctx, "a list", j);
        const std::size_t size = j.Size();
        v.assign(size, false);
        for (std::size_t i = 0; i < size; ++i) {
            std::string index = "[";
            index += std::to_string(i);
            index += ']';
            ctx.fieldPath.push_back(std::move(index));
            // v[i] yields a proxy and not a bool&, so the value is read into a local first.
            bool b = false;
            Codec<bool>::Read(j[i], b, ctx);
            v[i] = b;
            ctx.fieldPath.pop_back();
        }
    }
    static void Remap(std::vector<bool>&, const RemapTable&) {}
};

template <DescribedRecord T>
struct Codec<T> {
    static void Read(JsonView j, T& v, LoadContext& ctx) {
        if (!j.IsObject()) codec::Expected(ctx, "an object", j);
        // Keys may be omitted: the record's members then keep their present values.
        RecordInfo<T>().ReadFields(&v, j, ctx);
    }
    static void Remap(T& v, const RemapTable& table) {
        // Recurses through nested records and lists, and ends at codecs whose Remap does nothing
        // or redirects a Ref.
        for (const auto& f : RecordInfo<T>().fields) f.remap(&v, table);
    }
};

// ---- schemas ----

template <typename T>
struct Schema {
    // Not owned: every call writes straight into the caller's TypeInfo, which must outlive the
    // schema.
    TypeInfo& info;

    template <typename F>
    void Field(const char* name, F T::*member) {
        FieldInfo f;
        f.name = name;
        f.read = [member](void* o, JsonView j, LoadContext& ctx) { Codec<F>::Read(j, static_cast<T*>(o)->*member, ctx); };
        // Plain assignment, so a copied Ref still points at the original's target until remap is
        // run.
        f.copy = [member](void* dst, const void* src) { static_cast<T*>(dst)->*member = static_cast<const T*>(src)->*member; };
        f.remap = [member](void* o, const RemapTable& table) { Codec<F>::Remap(static_cast<T*>(o)->*member, table); };
        Replace(info.fields, std::move(f));
    }

    // The overloads below differ in the parameter type, which picks both the Kind and the member
    // of MethodArg that is passed on.
    void Method(const char* name, void (T::*fn)()) {
        AddMethod(name, MethodArg::Kind::None, [fn](void* o, const MethodArg&) { (static_cast<T*>(o)->*fn)(); });
    }
    void Method(const char* name, void (T::*fn)(int)) {
        AddMethod(name, MethodArg::Kind::Int, [fn](void* o, const MethodArg& a) { (static_cast<T*>(o)->*fn)(a.i); });
    }
    void Method(const char* name, void (T::*fn)(float)) {
        AddMethod(name, MethodArg::Kind::Float, [fn](void* o, const MethodArg& a) { (static_cast<T*>(o)->*fn)(a.f); });
    }
    void Method(const char* name, void (T::*fn)(bool)) {
        AddMethod(name, MethodArg::Kind::Bool, [fn](void* o, const MethodArg& a) { (static_cast<T*>(o)->*fn)(a.b); });
    }
    void Method(const char* name, void (T::*fn)(const std::string&)) {
        AddMethod(name, MethodArg::Kind::String, [fn](void* o, const MethodArg& a) { (static_cast<T*>(o)->*fn)(a.s); });
    }
    // Needed beside the const reference form because the two are different member-pointer types;
    // both register as String.
    void Method(const char* name, void (T::*fn)(std::string)) {
        AddMethod(name, MethodArg::Kind::String, [fn](void* o, const MethodArg& a) { (static_cast<T*>(o)->*fn)(a.s); });
    }

    // Takes over the fields and methods of a described base class.
    template <typename B>
    void Base() {
        // B describes itself into a temporary table, whose functions are then wrapped for T.
        // Entries go in through Replace, so the later description of a name wins: call Base before
        // T's own fields and methods if those are to override the base's.
        static_assert(std::is_base_of_v<B, T>);
        TypeInfo baseInfo;
        Schema<B> baseSchema{baseInfo};
        B::Describe(baseSchema);
        // Field functions of B take a B*; ours hand them a T* converted properly.
        auto up = [](void* o) -> void* { return static_cast<B*>(static_cast<T*>(o)); };
        // The typed casts shift the address where needed: if B lies 16 bytes into T, both lambdas
        // add 16. Passing the T address unchanged would make B's functions work on the wrong
        // bytes.
        auto upc = [](const void* o) -> const void* { return static_cast<const B*>(static_cast<const T*>(o)); };
        // If B called Base itself, these functions are already wrapped once, and each level adds
        // its own conversion.
        for (auto& f : baseInfo.fields) {
            FieldInfo g;
            g.name = f.name;
            g.read = [r = f.read, up](void* o, JsonView j, LoadContext& ctx) { r(up(o), j, ctx); };
            g.copy = [c = f.copy, up, upc](void* d, const void* s) { c(up(d), upc(s)); };
            g.remap = [m = f.remap, up](void* o, const RemapTable& t) { m(up(o), t); };
            Replace(info.fields, std::move(g));
        }
        for (auto& m : baseInfo.methods) {
            MethodInfo n{m.name, m.arg, [c = m.call, up](void* o, const MethodArg& a) { c(up(o), a); }};
            Replace(info.methods, std::move(n));
        }
    }

private:
    void AddMethod(const char* name, MethodArg::Kind kind, std::function<void(void*, const MethodArg&)> call) {
        Replace(info.methods, MethodInfo{name, kind, std::move(call)});
    }
    // Keeps names unique, which lets FindField and FindMethod stop at the first match. A replaced
    // entry keeps its place in the list.
    template <typename I>
    static void Replace(std::vector<I>& list, I item) {
        for (auto& existing : list)
            if (existing.name == item.name) {
                existing = std::move(item);
                return;
            }
        list.push_back(std::move(item));
    }
};

// Built once per type at the first call. Describe only stores functions, and those ask for
// RecordInfo when they run, so a record can hold a list of its own kind without re-entering this
// initialiser.
template <typename T>
const TypeInfo& RecordInfo() {
    static const TypeInfo info = [] {
        TypeInfo i;
        i.type = std::type_index(typeid(T));
        Schema<T> s{i};
        T::Describe(s);
        return i;
    }();
    return info;
}

// T needs a constructor without arguments, which create calls. The table is completed by Describe
// before Add, because Add takes it over by move.
template <typename T>
TypeInfo& RegisterComponentType(const char* name) {
    TypeInfo info;
    info.name = name;
    info.type = std::type_index(typeid(T));
    info.create = [] { return std::unique_ptr<Component>(new T()); };
    // Unchecked: c must really be a T. The cast goes through T* so that the void* is the address
    // the field functions cast back from.
    info.fromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
    Schema<T> s{info};
    T::Describe(s);
    return TypeRegistry::Add(std::move(info));
}

// Calls a reflected method on a component by name; false (and an error line) if it does not exist or
// the argument kind does not fit.
bool CallMethod(Component* target, const std::string& method, const MethodArg& arg = {});

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {
// Runs inside the fixup or the template branch of ResolveObjectRef. A null result makes the caller
// throw, with the place of the reference in the message.
template <typename T>
T* Codec<Ref<T>>::Pick(GameObject* go, const std::string& component) {
    if (!go) return nullptr;
    // For game objects and transforms the component name is not used, since the object itself or
    // its transform is the answer.
    if constexpr (std::is_same_v<T, GameObject>) {
        return go;
    } else if constexpr (std::is_base_of_v<Transform, T>) {
        return dynamic_cast<T*>(go->transform());
    } else {
        // A named component is taken when it fits; a base-class name falls back to the first fit.
        if (!component.empty())
            if (auto* named = dynamic_cast<T*>(codec::FindComponentByName(go, component))) return named;
        return go->GetComponent<T>();
    }
}
}  // namespace engine

// Registration lives in the class's own source file. The library holding registered classes is
// linked whole, so these registrars are never dropped.
#define REGISTER_COMPONENT(T) \
    static const ::engine::TypeInfo& pd_registered_##T = ::engine::RegisterComponentType<T>(#T)
// The same registration under a second name. T is pasted into a variable name and also becomes the
// registered name, so it must be a bare identifier without a namespace, and content must spell it
// exactly as given here.
#define REGISTER_BEHAVIOUR(T) REGISTER_COMPONENT(T)
