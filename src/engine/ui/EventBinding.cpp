#include "engine/ui/EventBinding.h"

#include <deque>

#include "engine/core/ContentJson.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

void Codec<MethodArg>::Read(JsonView view, MethodArg& v, LoadContext& ctx) {
    const json& j = Unwrap(view);
    v = MethodArg();
    if (j.is_null()) return;
    if (j.is_boolean()) {
        v.kind = MethodArg::Kind::Bool;
        v.b = j.get<bool>();
    } else if (j.is_number_integer() || j.is_number_unsigned()) {
        v.kind = MethodArg::Kind::Int;
        v.i = j.get<int>();
        v.f = float(v.i);
    } else if (j.is_number()) {
        v.kind = MethodArg::Kind::Float;
        v.f = j.get<float>();
    } else if (j.is_string()) {
        v.kind = MethodArg::Kind::String;
        v.s = j.get<std::string>();
    } else {
        codec::Expected(ctx, "an int, float, string or bool argument", j);
    }
}

void EventBinding::Describe(Schema<EventBinding>& s) {
    s.Field("target", &EventBinding::target);
    s.Field("method", &EventBinding::method);
    s.Field("argument", &EventBinding::argument);
}

namespace {

const MethodInfo* FindMethod(const Component* target, const std::string& name) {
    if (!target || !target->typeInfo()) return nullptr;
    return target->typeInfo()->FindMethod(name);
}

// The argument the method receives: the binding's own, or else the event's value.
bool Coerce(MethodArg::Kind wanted, const MethodArg& own, const MethodArg& value, MethodArg& out) {
    if (wanted == MethodArg::Kind::None) {
        out = MethodArg();
        return true;
    }
    const MethodArg& given = own.kind != MethodArg::Kind::None ? own : value;
    out = given;
    if (given.kind == wanted) return true;
    if (wanted == MethodArg::Kind::Float && given.kind == MethodArg::Kind::Int) {
        out.kind = MethodArg::Kind::Float;
        out.f = float(given.i);
        return true;
    }
    if (wanted == MethodArg::Kind::Int && given.kind == MethodArg::Kind::Float && own.kind == MethodArg::Kind::None) {
        out.kind = MethodArg::Kind::Int;  // a whole-number slider's value
        out.i = int(given.f);
        return true;
    }
    return false;
}

const char* KindName(MethodArg::Kind k) {
    switch (k) {
        case MethodArg::Kind::None: return "no argument";
        case MethodArg::Kind::Int: return "an int";
        case MethodArg::Kind::Float: return "a float";
        case MethodArg::Kind::String: return "a string";
        case MethodArg::Kind::Bool: return "a bool";
    }
    return "?";
}

}  // namespace

std::string EventBinding::Problem() const {
    if (!target) return "its target is missing";
    const MethodInfo* m = FindMethod(target.Get(), method);
    const std::string typeName = target->typeInfo() ? target->typeInfo()->name : "the target";
    if (!m) return typeName + " has no method \"" + method + "\"";
    MethodArg out;
    if (argument.kind != MethodArg::Kind::None && !Coerce(m->arg, argument, {}, out))
        return typeName + "." + method + " takes " + KindName(m->arg) + ", the binding gives " + KindName(argument.kind);
    return {};
}

bool EventBinding::Invoke(const MethodArg& value) const {
    const MethodInfo* m = FindMethod(target.Get(), method);
    if (!m) {
        Log::Error("UI binding cannot call " + method + ": " + Problem() + ".");
        return false;
    }
    MethodArg arg;
    if (!Coerce(m->arg, argument, value, arg)) {
        if (m->arg != MethodArg::Kind::None && argument.kind == MethodArg::Kind::None && value.kind == MethodArg::Kind::None) {
            arg = MethodArg();
            arg.kind = m->arg;  // no value to pass: the method gets its kind's zero
        } else {
            Log::Error("UI binding cannot call " + method + ": " + Problem() + ".");
            return false;
        }
    }
    return CallMethod(target.Get(), method, arg);
}

namespace {
// The copies that calls run from, one list per depth of bindings calling bindings. A list keeps its
// entries between calls and a copy is written over them, so that their strings keep their room:
// a control pressed every few frames allocates nothing once its depth has seen a call as long.
// A deque: a deeper call adding a list never moves the ones being walked.
std::deque<std::vector<EventBinding>> gSnapshots;
std::size_t gSnapshotDepth = 0;
}  // namespace

void InvokeBindings(const std::vector<EventBinding>& bindings, const MethodArg& value) {
    // A call may destroy objects or reload the scene; the list itself belongs to a live control, so
    // the calls run from a copy.
    if (gSnapshotDepth == gSnapshots.size()) gSnapshots.emplace_back();
    std::vector<EventBinding>& snapshot = gSnapshots[gSnapshotDepth];
    struct Depth {
        Depth() { ++gSnapshotDepth; }
        ~Depth() { --gSnapshotDepth; }
    } depth;
    const std::size_t count = bindings.size();
    if (snapshot.size() < count) snapshot.resize(count);
    for (std::size_t i = 0; i < count; ++i) snapshot[i] = bindings[i];
    for (std::size_t i = 0; i < count; ++i) snapshot[i].Invoke(value);
    // A kept entry must not keep its target's link alive.
    for (std::size_t i = 0; i < count; ++i) snapshot[i].target.Reset();
}

void KeepRoomForBindingCalls(std::size_t depths, std::size_t bindings, std::size_t nameLength) {
    while (gSnapshots.size() < depths) gSnapshots.emplace_back();
    for (std::size_t d = 0; d < depths; ++d) {
        std::vector<EventBinding>& snapshot = gSnapshots[d];
        if (snapshot.size() < bindings) snapshot.resize(bindings);
        for (EventBinding& entry : snapshot) {
            entry.method.reserve(nameLength);
            entry.argument.s.reserve(nameLength);
        }
    }
}

void ReportBrokenBindings(const std::vector<EventBinding>& bindings, const char* kind, const std::string& name, const char* event) {
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const std::string problem = bindings[i].Problem();
        if (!problem.empty())
            Log::Error(std::string(kind) + " '" + name + "': " + event + "[" + std::to_string(i) + "] cannot be called: " + problem + ".");
    }
}

}  // namespace engine
