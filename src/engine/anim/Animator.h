#pragma once
// Plays an animator controller on the model it sits on: parameters set by name, states with pose
// clips or 1-D blends, transitions with conditions, exit times and cross-fades, and state hooks.
//
// Evaluated by the animation system once per frame after LateUpdate (the game sets parameters in
// Update and FixedUpdate), always with the frame's scaled time, so a run is deterministic.
// Unknown parameter or state names and parameters of the wrong kind log one warning per name and
// change nothing.
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Behaviour.h"

namespace engine {

template <typename T> struct Schema;

class Animator : public Behaviour {
public:
    Animator();
    ~Animator() override;
    static void Describe(Schema<Animator>& s);

    std::shared_ptr<AnimatorController> controller;
    float speed = 1.0f;

    void SetBool(const std::string& name, bool value);
    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetBool(const std::string& name);
    float GetFloat(const std::string& name);
    int GetInteger(const std::string& name);
    bool HasParameter(const std::string& name) const;

    // Switches to the state at once, from its start (exit and enter hooks run).
    void Play(const std::string& stateName);

    const std::string& currentStateName() const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex = 0) const;
    bool IsInTransition(int layerIndex = 0) const;

    // The hooks of a state made for this animator (first of the type), or null.
    template <typename T> T* GetBehaviour(const std::string& stateName) const;

    // One step of the state machine and the pose. The animation system calls it after LateUpdate;
    // tests and tools may call it directly.
    void Evaluate(float deltaTime);

    // A timeline lays a pose clip over the controller's pose for the next evaluation only.
    void SetOverride(const std::shared_ptr<PoseClip>& clip, float time, float weight);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct Joint {
        Ref<Transform> transform;
        vec3 bindPosition{0.0f};
        quat bindRotation{1, 0, 0, 0};
        vec3 bindScale{1.0f};
    };
    struct Playback {
        int state = -1;
        float normalizedTime = 0.0f;
    };

    bool EnsureController();
    const AnimatorParameter* Param(const std::string& name, AnimatorParameterType type, int* index);
    void WarnOnce(const std::string& key, const std::string& text);
    const std::vector<int>& Binding(const PoseClip* clip);
    int BindJoint(const std::string& path);
    Transform* FindJoint(const std::string& path) const;

    bool ConditionsHold(const AnimatorTransition& t) const;
    bool TryTransitions();
    void StartTransition(const AnimatorTransition& t);
    void EnterState(int state);
    void CallHooks(int state, float normalizedTime, int which);
    AnimatorStateInfo InfoFor(int state, float normalizedTime) const;

    float StateLength(int state) const;
    void Advance(Playback& p, float dt) const;
    void SampleState(const Playback& p, std::vector<JointOffset>& out);
    void SampleClip(const PoseClip& clip, float time, bool loop, std::vector<JointOffset>& out);
    void ApplyPose();

    const AnimatorController* _bound = nullptr;
    std::vector<Value> _values;
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> _hooks;  // per state
    std::vector<Joint> _joints;
    std::unordered_map<std::string, int> _jointByPath;
    std::unordered_map<const PoseClip*, std::vector<int>> _bindings;
    std::set<std::string> _warned;

    bool _started = false;
    Playback _current;
    Playback _source;
    bool _transitioning = false;
    bool _sourceFrozen = false;  // an interrupted cross-fade fades out of a still snapshot
    float _transitionElapsed = 0.0f;
    float _transitionDuration = 0.0f;
    int _enteredThisStep = -1;
    int _hookDepth = 0;

    std::vector<JointOffset> _pose, _sourcePose, _scratchA, _scratchB, _frozen;
    std::shared_ptr<PoseClip> _overrideClip;
    float _overrideTime = 0.0f;
    float _overrideWeight = 0.0f;
};

template <typename T>
T* Animator::GetBehaviour(const std::string& stateName) const {
    if (!_bound) return nullptr;
    const int s = _bound->FindState(stateName);
    if (s < 0 || static_cast<std::size_t>(s) >= _hooks.size()) return nullptr;
    for (const auto& h : _hooks[static_cast<std::size_t>(s)])
        if (auto* t = dynamic_cast<T*>(h.get())) return t;
    return nullptr;
}

}  // namespace engine
