#pragma once
// A state hook: behaviour attached to a state of an animator controller. The animator calls it
// when it enters the state, on each of its updates while in the state, and when it leaves it.
//
// Each animator gets its own copies of its controller's hooks, so a hook may keep per-character
// state. Hook kinds register by name and describe their fields like any record:
//
//   void MyHook::Describe(Schema<MyHook>& s) { s.Field("_value", &MyHook::_value); }
//   REGISTER_STATE_BEHAVIOUR(MyHook);
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Reflection.h"

namespace engine {

class Animator;

// What a hook learns about the state that calls it.
struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0.0f;  // 1 per pass through the state's clip
    float length = 0.0f;          // seconds of one pass at speed 1
    bool loop = false;
    bool IsName(const std::string& n) const { return name == n; }
};

class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layerIndex);
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layerIndex);
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layerIndex);
    const std::string& typeName() const { return _typeName; }

private:
    friend class StateMachineBehaviourRegistry;
    std::string _typeName;
};

class StateMachineBehaviourRegistry {
public:
    // Makes a hook of that kind with its fields read from "fields"; null for an unknown kind.
    // Field errors throw ContentError through ctx.
    using Factory = std::function<std::unique_ptr<StateMachineBehaviour>(JsonView fields, LoadContext& ctx)>;
    static bool Add(const std::string& name, Factory factory);
    static std::unique_ptr<StateMachineBehaviour> Create(const std::string& name, JsonView fields, LoadContext& ctx);
    static bool Has(const std::string& name);
};

template <typename T>
bool RegisterStateBehaviourType(const char* name) {
    return StateMachineBehaviourRegistry::Add(name, [](JsonView fields, LoadContext& ctx) {
        auto made = std::make_unique<T>();
        if (!fields.IsNull()) RecordInfo<T>().ReadFields(made.get(), fields, ctx);
        return std::unique_ptr<StateMachineBehaviour>(std::move(made));
    });
}

}  // namespace engine

#define REGISTER_STATE_BEHAVIOUR(T) \
    static const bool pd_state_behaviour_##T = ::engine::RegisterStateBehaviourType<T>(#T)
