/*
 * Runs a controller's state machine and writes the result to the model's joints. Evaluate starts
 * the default state, tries transitions, advances time, calls the hooks, samples clips into _pose
 * and applies it over the bind values. EnsureController has to succeed before _bound, _values or
 * _hooks are used, since it builds them for the assigned controller. Poses are lists parallel to
 * _joints, and a clip's curves reach them through indices cached per clip. Hooks may call back
 * into the animator, so the order of field writes and hook calls matters.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace engine {

namespace {

enum HookCall { kEnter, kUpdate, kExit };

JointOffset Mix(const JointOffset& a, const JointOffset& b, float w) {
    JointOffset o;
    o.position = a.position + (b.position - a.position) * w;
    // q and -q are the same rotation; flipping b when the dot product is negative makes the blend
    // take the shorter way round.
    o.rotation = math::Slerp(a.rotation, math::Dot(a.rotation, b.rotation) < 0.0f ? -b.rotation : b.rotation, w);
    o.scale = a.scale + (b.scale - a.scale) * w;
    return o;
}

// Keeps the fraction: 2.25 gives 0.25 and -0.25 gives 0.75. A tiny negative such as -1e-9 rounds
// up to exactly 1, which is turned into 0 so the result stays below 1.
float Wrap01(float v) {
    const float f = v - std::floor(v);
    return f >= 1.0f ? 0.0f : f;
}

}  // namespace

Animator::Animator() { ReceiveFrameCalls(false, false, false); }
Animator::~Animator() { AnimationSystem::Get().Remove(this); }

void Animator::Describe(Schema<Animator>& s) {
    s.Field("controller", &Animator::controller);
    s.Field("speed", &Animator::speed);
    s.Method("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::Play));
    s.Method("SetTrigger", &Animator::SetTrigger);
    s.Method("ResetTrigger", &Animator::ResetTrigger);
}
REGISTER_COMPONENT(Animator);

void Animator::OnEnable() { AnimationSystem::Get().Add(this); }
void Animator::OnDisable() { AnimationSystem::Get().Remove(this); }

// ---------------------------------------------------------------- parameters

void Animator::WarnOnce(const std::string& key, const std::string& text) {
    // The game sets some parameters every frame; one line per name keeps the log readable.
    if (_warned.insert(key).second) Log::Warning(text);
}

// Brings the cached state in line with the controller field and tells whether there is one to use.
// A new controller puts the parameters back to their defaults, rebuilds the hooks and clears
// playback, so the next Evaluate enters the default state unless Play comes first.
bool Animator::EnsureController() {
    if (!controller) {
        if (_bound && _hookDepth == 0) {
            _bound = nullptr;
            _started = false;
        }
        return false;
    }
    // Inside a hook the old binding stays in use even if the field has changed: rebuilding _hooks
    // now would destroy the hook that is running.
    if (_bound == controller.get() || (_bound && _hookDepth > 0)) return true;
    _bound = controller.get();
    _values.assign(_bound->parameters.size(), {});
    for (std::size_t i = 0; i < _values.size(); ++i) {
        const auto& p = _bound->parameters[i];
        _values[i].f = p.defaultFloat;
        _values[i].i = p.defaultInt;
        _values[i].b = p.defaultBool;
    }
    _hooks.clear();
    _hooks.resize(_bound->states.size());
    for (std::size_t s = 0; s < _bound->states.size(); ++s) {
        for (const auto& spec : _bound->states[s].behaviours) {
            LoadContext ctx;
            ctx.file = _bound->path;
            ctx.object = "state \"" + _bound->states[s].name + "\"";
            ctx.component = spec.type;
            try {
                if (auto hook = StateMachineBehaviourRegistry::Create(spec.type, spec.fields.view(), ctx))
                    _hooks[s].push_back(std::move(hook));
            } catch (const ContentError& e) {
                Log::Error(e.what());  // the loader checked it already; a controller built in code may not be
            }
        }
    }
    // Bindings are keyed by clip address, and the old controller's clips may be gone. _joints is
    // kept, because reading bind values again now would take the animated pose for the rest pose.
    // Binding the clips here also creates their joints before the first sample.
    _bindings.clear();
    for (const auto& st : _bound->states) {
        if (st.clip) Binding(st.clip.get());
        for (const auto& c : st.blend)
            if (c.clip) Binding(c.clip.get());
    }
    _started = false;
    _transitioning = false;
    _current = {};
    _source = {};
    return true;
}

// Looks a parameter up by name and type, binding the controller first if needed. The index is
// written on success alone; a wrong type counts as missing, so SetTrigger on a Bool changes
// nothing.
const AnimatorParameter* Animator::Param(const std::string& name, AnimatorParameterType type, int* index) {
    // The game sets parameters every frame: the found path builds no strings.
    auto owner = [this] { return gameObject() ? gameObject()->name : std::string(); };
    if (!EnsureController()) {
        WarnOnce("\x01no-controller", "Animator on '" + owner() + "' has no controller; parameter '" + name + "' ignored.");
        return nullptr;
    }
    const int i = _bound->FindParameter(name);
    if (i < 0) {
        WarnOnce(name, "Animator on '" + owner() + "': parameter '" + name + "' does not exist.");
        return nullptr;
    }
    const AnimatorParameter& p = _bound->parameters[static_cast<std::size_t>(i)];
    if (p.type != type) {
        WarnOnce(name, "Animator on '" + owner() + "': parameter '" + name + "' is a " + ParameterTypeName(p.type) +
                           ", not a " + ParameterTypeName(type) + ".");
        return nullptr;
    }
    *index = i;
    return &p;
}

void Animator::SetBool(const std::string& name, bool value) {
    int i;
    if (Param(name, AnimatorParameterType::Bool, &i)) _values[static_cast<std::size_t>(i)].b = value;
}
void Animator::SetFloat(const std::string& name, float value) {
    int i;
    // NaN or infinity becomes 0, which keeps blend weights and lengths finite.
    if (Param(name, AnimatorParameterType::Float, &i)) _values[static_cast<std::size_t>(i)].f = std::isfinite(value) ? value : 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) {
    int i;
    if (Param(name, AnimatorParameterType::Int, &i)) _values[static_cast<std::size_t>(i)].i = value;
}
void Animator::SetTrigger(const std::string& name) {
    int i;
    if (Param(name, AnimatorParameterType::Trigger, &i)) _values[static_cast<std::size_t>(i)].b = true;
}
void Animator::ResetTrigger(const std::string& name) {
    int i;
    if (Param(name, AnimatorParameterType::Trigger, &i)) _values[static_cast<std::size_t>(i)].b = false;
}
bool Animator::GetBool(const std::string& name) {
    int i;
    if (Param(name, AnimatorParameterType::Bool, &i)) return _values[static_cast<std::size_t>(i)].b;
    return false;
}
float Animator::GetFloat(const std::string& name) {
    int i;
    if (Param(name, AnimatorParameterType::Float, &i)) return _values[static_cast<std::size_t>(i)].f;
    return 0.0f;
}
int Animator::GetInteger(const std::string& name) {
    int i;
    if (Param(name, AnimatorParameterType::Int, &i)) return _values[static_cast<std::size_t>(i)].i;
    return 0;
}
bool Animator::HasParameter(const std::string& name) const { return controller && controller->FindParameter(name) >= 0; }

// ---------------------------------------------------------------- states

const std::string& Animator::currentStateName() const {
    static const std::string none;
    if (!_bound || _current.state < 0) return none;
    return _bound->states[static_cast<std::size_t>(_current.state)].name;
}

AnimatorStateInfo Animator::InfoFor(int state, float normalizedTime) const {
    AnimatorStateInfo info;
    if (!_bound || state < 0) return info;
    const auto& def = _bound->states[static_cast<std::size_t>(state)];
    info.name = def.name;
    info.normalizedTime = normalizedTime;
    info.length = StateLength(state);
    info.loop = def.loop;
    return info;
}

// During a cross-fade this is already the state being entered, since _current moves to the
// destination when the fade starts. The layer argument is ignored.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const { return InfoFor(_current.state, _current.normalizedTime); }
bool Animator::IsInTransition(int) const { return _transitioning; }

void Animator::CallHooks(int state, float normalizedTime, int which) {
    if (state < 0 || static_cast<std::size_t>(state) >= _hooks.size()) return;
    const AnimatorStateInfo info = InfoFor(state, normalizedTime);
    // A hook may swap the controller; the swap waits for the next evaluation so the hook list
    // being walked stays alive.
    ++_hookDepth;
    auto& hooks = _hooks[static_cast<std::size_t>(state)];
    for (std::size_t i = 0; i < hooks.size(); ++i) {
        StateMachineBehaviour* h = hooks[i].get();
        if (which == kEnter) h->OnStateEnter(*this, info, 0);
        else if (which == kUpdate) h->OnStateUpdate(*this, info, 0);
        else h->OnStateExit(*this, info, 0);
    }
    --_hookDepth;
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const auto& c : t.conditions) {
        const Value& v = _values[static_cast<std::size_t>(c.parameter)];
        const AnimatorParameterType type = _bound->parameters[static_cast<std::size_t>(c.parameter)].type;
        const float number = type == AnimatorParameterType::Int ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = v.b; break;
            case AnimatorConditionMode::IfNot: ok = !v.b; break;
            case AnimatorConditionMode::Greater: ok = number > c.threshold; break;
            case AnimatorConditionMode::Less: ok = number < c.threshold; break;
            case AnimatorConditionMode::Equals: ok = v.i == static_cast<int>(std::lround(c.threshold)); break;
            case AnimatorConditionMode::NotEqual: ok = v.i != static_cast<int>(std::lround(c.threshold)); break;
        }
        if (!ok) return false;
    }
    return true;
}

// Fires at most one transition, the first in list order that passes. Needs a valid current state,
// so Evaluate enters the default one beforehand.
bool Animator::TryTransitions() {
    // Any-state transitions go first and may interrupt a cross-fade; a state's own wait for it.
    for (const auto& t : _bound->anyStateTransitions) {
        if (t.destination == _current.state && !t.canTransitionToSelf) continue;
        // normalizedTime keeps counting past 1 in a loop: an exit time of 1.5 passes halfway
        // through the second round and, playing forward, stays passed.
        if (t.hasExitTime && _current.normalizedTime < t.exitTime) continue;
        if (!ConditionsHold(t)) continue;
        StartTransition(t);
        return true;
    }
    if (_transitioning) return false;
    for (const auto& t : _bound->states[static_cast<std::size_t>(_current.state)].transitions) {
        if (t.hasExitTime && _current.normalizedTime < t.exitTime) continue;
        if (!ConditionsHold(t)) continue;
        StartTransition(t);
        return true;
    }
    return false;
}

// Triggers are lowered before the hooks run, so one that a hook raises again is kept for a later
// step.
void Animator::StartTransition(const AnimatorTransition& t) {
    // The transition that fires is the one that uses up its triggers.
    for (const auto& c : t.conditions)
        if (_bound->parameters[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
            _values[static_cast<std::size_t>(c.parameter)].b = false;

    if (_transitioning) {
        // Interrupted: the old source leaves now, and the pose shown so far becomes the source.
        if (!_sourceFrozen) CallHooks(_source.state, _source.normalizedTime, kExit);
        // _pose still holds the last sampled frame here, so the new fade starts from what is on
        // screen without a jump.
        _frozen = _pose;
        _sourceFrozen = true;
        _source = _current;
    } else {
        _source = _current;
        _sourceFrozen = false;
    }

    // A cut: the old state exits before the new one enters, while a fade enters first and exits at
    // its end. It also keeps a zero duration out of the division in Evaluate.
    if (t.duration <= 0.0f) {
        _transitioning = false;
        _sourceFrozen = false;
        CallHooks(_current.state, _current.normalizedTime, kExit);
        EnterState(t.destination);
        return;
    }
    // Set before EnterState, because an enter hook may call Play, which has to see the fade to end
    // it.
    _transitioning = true;
    _transitionElapsed = 0.0f;
    _transitionDuration = t.duration;
    EnterState(t.destination);
}

// Time and state are stored before the hook call, so a Play from an enter hook is not overwritten
// on return.
void Animator::EnterState(int state) {
    _current.state = state;
    _current.normalizedTime = 0.0f;
    _enteredThisStep = state;
    CallHooks(state, 0.0f, kEnter);
}

// Cuts to the named state without a fade and drops a running one. Playing the current state
// restarts it at 0 with exit and enter calls; an unknown name leaves playback alone.
void Animator::Play(const std::string& stateName) {
    if (!EnsureController()) {
        WarnOnce("\x01no-controller-play", "Animator on '" + (gameObject() ? gameObject()->name : std::string()) +
                                               "' has no controller; cannot play '" + stateName + "'.");
        return;
    }
    const int s = _bound->FindState(stateName);
    if (s < 0) {
        WarnOnce("\x02" + stateName, "Animator on '" + (gameObject() ? gameObject()->name : std::string()) + "': state '" +
                                         stateName + "' does not exist.");
        return;
    }
    if (_transitioning) {
        if (!_sourceFrozen) CallHooks(_source.state, _source.normalizedTime, kExit);
        _transitioning = false;
    }
    // Before the first start there is no state to exit. Setting _started also keeps Evaluate from
    // entering the default state over this one.
    if (_started) CallHooks(_current.state, _current.normalizedTime, kExit);
    _started = true;
    EnterState(s);
}

// ---------------------------------------------------------------- time and pose

float Animator::StateLength(int state) const {
    const auto& def = _bound->states[static_cast<std::size_t>(state)];
    if (!def.IsBlend()) return def.clip ? def.clip->length : 0.0f;
    const float p = _values[static_cast<std::size_t>(def.blendParameter)].f;
    const auto& b = def.blend;
    if (p <= b.front().threshold) return b.front().clip->length;
    if (p >= b.back().threshold) return b.back().clip->length;
    for (std::size_t i = 0; i + 1 < b.size(); ++i)
        if (p <= b[i + 1].threshold) {
            // Lengths mix by the same weight as poses: 1 s at threshold 0 and 2 s at threshold 4
            // give 1.25 s for p = 1. Thresholds have to ascend for the span found to be the right
            // one.
            const float w = (p - b[i].threshold) / (b[i + 1].threshold - b[i].threshold);
            return b[i].clip->length * (1.0f - w) + b[i + 1].clip->length * w;
        }
    return b.back().clip->length;
}

void Animator::Advance(Playback& p, float dt) const {
    const auto& def = _bound->states[static_cast<std::size_t>(p.state)];
    const float length = StateLength(p.state);
    // A still pose (length 0) counts as played through at once, so exit times after it work.
    const float step = dt * def.speed;
    p.normalizedTime += length > 1e-4f ? step / length : (step != 0.0f ? 1.0f : 0.0f);
    // Backward play stops at 0. There is no upper limit, so exit times beyond 1 can be reached;
    // SampleClip clamps for the pose.
    if (!def.loop) p.normalizedTime = std::max(p.normalizedTime, 0.0f);
}

void Animator::SampleClip(const PoseClip& clip, float normalizedTime, bool loop, std::vector<JointOffset>& out) {
    // Binding first: a clip seen for the first time (a timeline's) may add joints.
    const std::vector<int>& binding = Binding(&clip);
    out.assign(_joints.size(), JointOffset{});
    // At 2.25 with a length of 2, a loop samples at 0.5 s and a clip that does not loop holds its
    // end at 2 s.
    const float phase = loop ? Wrap01(normalizedTime) : math::Clamp01(normalizedTime);
    const float t = phase * clip.length;
    for (std::size_t k = 0; k < clip.curves.size(); ++k) {
        const int j = binding[k];
        if (j >= 0 && static_cast<std::size_t>(j) < out.size())
            ApplyCurveValue(out[static_cast<std::size_t>(j)], clip.curves[k].property, clip.curves[k].Sample(t));
    }
}

void Animator::SampleState(const Playback& p, std::vector<JointOffset>& out) {
    const auto& def = _bound->states[static_cast<std::size_t>(p.state)];
    if (!def.IsBlend()) {
        if (def.clip) SampleClip(*def.clip, p.normalizedTime, def.loop, out);
        else out.assign(_joints.size(), JointOffset{});
        return;
    }
    const float v = _values[static_cast<std::size_t>(def.blendParameter)].f;
    const auto& b = def.blend;
    if (v <= b.front().threshold || b.size() == 1) return SampleClip(*b.front().clip, p.normalizedTime, def.loop, out);
    if (v >= b.back().threshold) return SampleClip(*b.back().clip, p.normalizedTime, def.loop, out);
    // Finds the span around v: thresholds 0, 2, 6 with v = 3 give i = 1 and w = 0.25. Both clips
    // are sampled at one normalized time, which keeps their cycles in step.
    std::size_t i = 0;
    while (i + 2 < b.size() && v > b[i + 1].threshold) ++i;
    const float w = (v - b[i].threshold) / (b[i + 1].threshold - b[i].threshold);
    SampleClip(*b[i].clip, p.normalizedTime, def.loop, _scratchA);
    SampleClip(*b[i + 1].clip, p.normalizedTime, def.loop, _scratchB);
    out.resize(_joints.size());
    for (std::size_t j = 0; j < out.size(); ++j) out[j] = Mix(_scratchA[j], _scratchB[j], w);
}

// Lays a clip over the state pose for a single application: Evaluate drops it once used, so a
// lasting override is set again before each step. The time is in the clip's own units, not
// normalized.
void Animator::SetOverride(const std::shared_ptr<PoseClip>& clip, float time, float weight) {
    _overrideClip = clip;
    _overrideTime = time;
    _overrideWeight = math::Clamp01(weight);
}

void Animator::Evaluate(float deltaTime) {
    if (!EnsureController()) {
        _overrideClip.reset();
        return;
    }
    // Play may have entered a state between steps; it does not count as entered now, so it gets
    // its update in this one.
    _enteredThisStep = -1;
    if (!_started) {
        _started = true;
        EnterState(_bound->defaultState);
    }
    const float dt = deltaTime * speed;
    // Tested before time advances, so exit times are compared with the time reached in the last
    // step.
    TryTransitions();

    const int entered = _enteredThisStep;
    Advance(_current, dt);
    if (_transitioning && !_sourceFrozen) Advance(_source, dt);
    // The absolute value lets a fade finish under negative speed; at speed 0 it stands still.
    if (_transitioning) _transitionElapsed += std::fabs(dt);

    // Hooks of a state entered during this step had their enter call; updates start next step.
    if (_current.state != entered) CallHooks(_current.state, _current.normalizedTime, kUpdate);
    if (_transitioning && !_sourceFrozen) CallHooks(_source.state, _source.normalizedTime, kUpdate);
    if (!_bound || _bound != controller.get()) return;  // a hook swapped the controller

    SampleState(_current, _pose);
    if (_transitioning) {
        // 0.1 s into a 0.4 s fade gives w = 0.25, a quarter of the new state.
        const float w = math::Clamp01(_transitionElapsed / _transitionDuration);
        if (_sourceFrozen) _sourcePose = _frozen;
        else SampleState(_source, _sourcePose);
        _sourcePose.resize(_pose.size());
        for (std::size_t j = 0; j < _pose.size(); ++j) _pose[j] = Mix(_sourcePose[j], _pose[j], w);
    }
    if (_overrideClip && _overrideWeight > 0.0f) {
        const float length = _overrideClip->length;
        SampleClip(*_overrideClip, length > 0.0f ? _overrideTime / length : 0.0f, false, _scratchA);
        // The clip may have added joints. Joints it has no curves for keep the state pose.
        _pose.resize(_joints.size());
        for (int j : Binding(_overrideClip.get()))
            if (j >= 0) _pose[static_cast<std::size_t>(j)] = Mix(_pose[static_cast<std::size_t>(j)], _scratchA[static_cast<std::size_t>(j)], _overrideWeight);
    }
    _overrideClip.reset();
    ApplyPose();

    if (_transitioning && _transitionElapsed >= _transitionDuration) {
        // Cleared before the exit call, so a Play from that hook does not exit the source twice.
        // The pose was applied first, so the fade's last frame is shown at w = 1.
        _transitioning = false;
        if (!_sourceFrozen) CallHooks(_source.state, _source.normalizedTime, kExit);
        _sourceFrozen = false;
    }
}

void Animator::ApplyPose() {
    for (std::size_t j = 0; j < _joints.size() && j < _pose.size(); ++j) {
        Transform* t = _joints[j].transform.Get();
        if (!t) continue;
        const JointOffset& o = _pose[j];
        // Offsets are laid over the stored bind values, not the current ones, so nothing builds up
        // from frame to frame: bind height 1 with offset 0.25 stays 1.25.
        t->SetLocalPosition(_joints[j].bindPosition + o.position);
        t->SetLocalRotation(math::Normalize(_joints[j].bindRotation * o.rotation));
        t->SetLocalScale(_joints[j].bindScale * o.scale);
    }
}

// ---------------------------------------------------------------- joints

Transform* Animator::FindJoint(const std::string& path) const {
    Transform* root = transform();
    if (!root) return nullptr;
    // "." or the model's own name: clips can move the model itself, whether the animator sits on
    // the model or above it.
    if (path == "." || path == root->gameObject()->name) return root;
    if (Transform* t = root->Find(path)) return t;
    if (path.find('/') != std::string::npos) return nullptr;
    // A bare joint name is looked for anywhere below the model, depth first.
    std::vector<Transform*> stack(root->children().rbegin(), root->children().rend());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->gameObject()->name == path) return t;
        // Reversed, so that the first child is popped first; with repeated names the first in tree
        // order wins.
        stack.insert(stack.end(), t->children().rbegin(), t->children().rend());
    }
    return nullptr;
}

int Animator::BindJoint(const std::string& path) {
    // Failures are cached as -1 too, so a missing joint is searched for once, and one added later
    // under that path is not picked up.
    if (auto it = _jointByPath.find(path); it != _jointByPath.end()) return it->second;
    Transform* t = FindJoint(path);
    int index = -1;
    if (t) {
        // Two paths naming one transform share its joint.
        for (std::size_t j = 0; j < _joints.size(); ++j)
            if (_joints[j].transform.Get() == t) index = static_cast<int>(j);
        if (index < 0) {
            index = static_cast<int>(_joints.size());
            // The transform's values at this moment become the bind pose, so a joint has to be
            // bound before something else moves it.
            _joints.push_back({Ref<Transform>(t), t->localPosition(), t->localRotation(), t->localScale()});
            // Poses are as long as the joints: their room is made with the joint, so that the first
            // blend or transition of a level samples into lists already large enough.
            for (auto* pose : {&_pose, &_sourcePose, &_scratchA, &_scratchB, &_frozen}) pose->reserve(_joints.capacity());
        }
    } else {
        WarnOnce("\x03" + path, "Animator on '" + (gameObject() ? gameObject()->name : std::string()) +
                                    "': no child transform '" + path + "' to animate.");
    }
    _jointByPath[path] = index;
    return index;
}

// Gives one joint index per curve, in curve order, which is how SampleClip pairs them; -1 marks a
// curve with no joint.
const std::vector<int>& Animator::Binding(const PoseClip* clip) {
    auto it = _bindings.find(clip);
    if (it != _bindings.end()) return it->second;
    std::vector<int> binding;
    binding.reserve(clip->curves.size());
    for (const auto& c : clip->curves) binding.push_back(BindJoint(c.path));
    return _bindings.emplace(clip, std::move(binding)).first->second;
}

}  // namespace engine
