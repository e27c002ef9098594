#include "engine/core/World.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/RecycledBlocks.h"
#include "engine/core/SpareStrings.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-9;
}

World& World::Get() {
    static World world;
    return world;
}

World::World() {
    _persistent._loaded = true;
    ResetDefaultScene();
}

void World::ResetDefaultScene() {
    // Code and tests that build objects without loading a scene get an empty, loaded one.
    Scene* s = CreateScene("Untitled", -1);
    s->_loaded = true;
    _activeScene = s;
}

void World::AddSystem(System* system) {
    if (std::find(_systems.begin(), _systems.end(), system) == _systems.end()) _systems.push_back(system);
}

void World::RemoveSystem(System* system) { _systems.erase(std::remove(_systems.begin(), _systems.end(), system), _systems.end()); }

// ---------------------------------------------------------------- objects and activation

GameObject* World::NewObject(const std::string& name, Scene* scene, bool prototype) {
    auto owned = std::unique_ptr<GameObject>(new GameObject());
    GameObject* go = owned.get();
    SpareStrings::Assign(go->name, name);
    go->_prototype = prototype;
    go->_transform = static_cast<Transform*>(go->Attach(std::make_unique<Transform>(), TypeInfoFor(typeid(Transform))));
    go->_scene = scene;
    if (scene) scene->_roots.push_back(go);
    _objects.push_back(std::move(owned));
    return go;
}

std::size_t World::liveObjectCount() const {
    std::size_t n = 0;
    for (const auto& o : _objects)
        if (o && !o->_prototype) ++n;
    return n;
}

std::vector<GameObject*> World::LiveObjects() const {
    std::vector<GameObject*> out;
    out.reserve(_objects.size());
    for (const auto& o : _objects)
        if (o && !o->_prototype) out.push_back(o.get());
    return out;
}

bool World::ShouldBeActive(const GameObject* go) const {
    if (!go->_activeSelf || go->_prototype) return false;
    const Transform* parent = go->_transform->parent();
    if (parent) return parent->gameObject()->_activeInHierarchy;
    return go->_scene && go->_scene->_loaded;
}

void World::CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->_transform->children()) CollectSubtree(child->gameObject(), out);
}

void World::SetActive(GameObject* go, bool value) {
    if (go->_activeSelf == value) return;
    go->_activeSelf = value;
    UpdateActivation(go);
}

void World::UpdateActivation(GameObject* go) {
    const bool should = ShouldBeActive(go);
    if (should && !go->_activeInHierarchy) Activate(go);
    else if (!should && go->_activeInHierarchy) Deactivate(go);
}

void World::FlipActiveFlags(GameObject* go, bool active, std::vector<GameObject*>& changed) {
    // Flags first, for the whole subtree, so that a parent's calls already see its children as they
    // will be; the calls follow in hierarchy order.
    Lent<GameObject*> subtree(_objectLists);
    CollectSubtree(go, *subtree);
    for (GameObject* o : *subtree) {
        if (o->_activeInHierarchy != active && ShouldBeActive(o) == active) {
            o->_activeInHierarchy = active;
            changed.push_back(o);
            ++_activationVersion;
        }
    }
}

void World::BehavioursOf(const GameObject* o, std::vector<Behaviour*>& out) {
    // A copy: the calls made on them may add or remove components.
    for (const auto& c : o->_components)
        if (c->_isBehaviour) out.push_back(static_cast<Behaviour*>(c.get()));
}

void World::Activate(GameObject* go) {
    Lent<GameObject*> changed(_objectLists);
    FlipActiveFlags(go, true, *changed);
    for (GameObject* o : *changed) {
        Lent<Behaviour*> behaviours(_behaviourLists);
        BehavioursOf(o, *behaviours);
        for (Behaviour* b : *behaviours) {
            // Each call is checked again: an earlier one may have changed things.
            if (!o->_activeInHierarchy) break;
            if (!b->_awoken) {
                b->_awoken = true;
                b->Awake();
            }
            if (o->_activeInHierarchy && b->_enabled && !b->_onEnableDone && !b->_destroyRequested) EnableBehaviour(b);
        }
    }
}

void World::Deactivate(GameObject* go) {
    Lent<GameObject*> changed(_objectLists);
    FlipActiveFlags(go, false, *changed);
    for (GameObject* o : *changed) {
        Lent<Behaviour*> behaviours(_behaviourLists);
        BehavioursOf(o, *behaviours);
        for (Behaviour* b : *behaviours) {
            if (b->_onEnableDone) DisableBehaviour(b);
            StopRoutinesOf(b);
        }
    }
}

void World::RefreshFrameCalls(const Behaviour* b) {
    const std::size_t slot = b->_worldIndex;
    if (slot >= _frameCalls.size() || _behaviours[slot] != b) return;
    const bool live = b->_started && b->_onEnableDone;
    const std::uint8_t calls = !live ? 0
                                     : static_cast<std::uint8_t>((b->_wantsUpdate ? kCallsUpdate : 0) | (b->_wantsLateUpdate ? kCallsLateUpdate : 0) |
                                                                 (b->_wantsFixedUpdate ? kCallsFixedUpdate : 0));
    if (_frameCalls[slot] == calls) return;
    _frameCalls[slot] = calls;
    ++_callsVersion;
}

void World::BuildCallList(CallList& list, std::uint8_t call, std::size_t from) {
    list.slots.clear();
    // Most behaviours take none of a call (those on pooled pieces waiting inactive): eight of them
    // are passed over with one test.
    const std::uint8_t* calls = _frameCalls.data();
    const std::size_t n = _frameCalls.size();
    const std::uint64_t eight = 0x0101010101010101ull * call;
    for (std::size_t i = from; i < n;) {
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, calls + i, sizeof word);
            if (!(word & eight)) {
                i += 8;
                continue;
            }
        }
        if (calls[i] & call) list.slots.push_back(static_cast<std::uint32_t>(i));
        ++i;
    }
    list.version = _callsVersion;
    list.partial = from != 0;
}

template <typename Call>
void World::RunCalls(CallList& list, std::uint8_t call, Call&& invoke) {
    if (list.version != _callsVersion || list.partial) BuildCallList(list, call, 0);
    for (std::size_t k = 0; k < list.slots.size(); ++k) {
        const std::size_t i = list.slots[k];
        if (_frameCalls[i] & call) invoke(_behaviours[i]);
        if (list.version != _callsVersion) {
            // Calls changed under the loop: go on from the next place with the list as it is now.
            BuildCallList(list, call, i + 1);
            k = static_cast<std::size_t>(-1);
        }
    }
}

void World::EnableBehaviour(Behaviour* b) {
    b->_onEnableDone = true;
    RefreshFrameCalls(b);
    b->OnEnable();
    if (!b->_started && !b->_startQueued) {
        b->_startQueued = true;
        b->_enabledFrame = _frame;
        _pendingStart.push_back(b);
    }
}

void World::DisableBehaviour(Behaviour* b) {
    b->_onEnableDone = false;
    RefreshFrameCalls(b);
    b->OnDisable();
}

void World::SetEnabled(Behaviour* b, bool value) {
    if (b->_enabled == value) return;
    b->_enabled = value;
    GameObject* go = b->gameObject();
    if (!go || !go->_activeInHierarchy) return;
    if (value && !b->_onEnableDone) EnableBehaviour(b);
    else if (!value && b->_onEnableDone) DisableBehaviour(b);
}

void World::OnAttached(Component* component) {
    if (!component->_isBehaviour) return;
    auto* b = static_cast<Behaviour*>(component);
    b->_worldIndex = _behaviours.size();
    _behaviours.push_back(b);
    _frameCalls.push_back(0);
    GameObject* go = component->gameObject();
    if (go->_activeInHierarchy) {
        b->_awoken = true;
        b->Awake();
        if (go->_activeInHierarchy && b->_enabled && !b->_onEnableDone) EnableBehaviour(b);
    }
}

// ---------------------------------------------------------------- scenes

Scene* World::CreateScene(const std::string& name, int buildIndex) {
    _scenes.push_back(std::make_unique<Scene>(name, buildIndex));
    return _scenes.back().get();
}

void World::UnloadScene(Scene* scene) {
    if (!scene || scene == &_persistent) return;
    const auto roots = scene->_roots;
    for (GameObject* root : roots) DestroyObjectTree(root);
    Compact();
    if (_activeScene == scene) _activeScene = nullptr;
    _scenes.erase(std::remove_if(_scenes.begin(), _scenes.end(), [&](const auto& s) { return s.get() == scene; }),
                  _scenes.end());
}

void World::ActivateScene(Scene* scene) {
    scene->_loaded = true;
    _activeScene = scene;
    _sceneActivatedAt = _frame;
    const auto roots = scene->_roots;
    for (GameObject* root : roots) UpdateActivation(root);
    // The first frame's Starts each hold a link while they run (a Start may end the others): the
    // thousands of them are made here, at the load.
    for (Behaviour* b : _pendingStart)
        if (b) (void)b->Link();
    for (System* s : _systems) s->SceneActivated();
}

void World::MoveRootToScene(GameObject* root, Scene* scene) {
    root->_scene = scene;
    scene->_roots.push_back(root);
    UpdateActivation(root);
}

// ---------------------------------------------------------------- destruction

void World::RequestDestroy(Object* object, float delay) {
    if (delay <= 0.0f) object->_destroyRequested = true;
    _destroys.push_back({object, Time::time + std::max(0.0f, delay)});
}

void World::ProcessDestroys() {
    if (_destroys.empty()) return;
    // Both lists keep their room between frames; the ones not yet due stay in request order.
    std::vector<std::shared_ptr<ObjectLink>>& due = _dueDestroys;
    due.clear();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _destroys.size(); ++i) {
        if (_destroys[i].due <= Time::time + kTimeEpsilon) due.push_back(_destroys[i].object->Link());
        else _destroys[kept++] = _destroys[i];
    }
    _destroys.erase(_destroys.begin() + static_cast<std::ptrdiff_t>(kept), _destroys.end());
    // Destroy calls may ask for more destruction: that joins _destroys, for the next pass.
    for (std::size_t i = 0; i < due.size(); ++i)
        if (Object* target = due[i]->target) DestroyNow(target);
    due.clear();
    Compact();
}

void World::DestroyNow(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object)) DestroyObjectTree(go);
    else if (auto* c = dynamic_cast<Component*>(object); c && !dynamic_cast<Transform*>(c)) DestroyComponent(c, false);
}

void World::DestroyComponent(Component* c, bool objectGoing) {
    if (c->_isBehaviour) {
        auto* b = static_cast<Behaviour*>(c);
        if (b->_onEnableDone) DisableBehaviour(b);
        if (b->_awoken) b->OnDestroy();
        StopRoutinesOf(b);
        CancelInvoke(b, nullptr);
        // By its own index: a search of the whole list per destroyed behaviour would make
        // destroying many of them quadratic. Only a behaviour waiting for Start is in that list.
        if (b->_worldIndex < _behaviours.size() && _behaviours[b->_worldIndex] == b) {
            _behaviours[b->_worldIndex] = nullptr;
            _frameCalls[b->_worldIndex] = 0;
            ++_callsVersion;
        }
        if (b->_startQueued) std::replace(_pendingStart.begin(), _pendingStart.end(), b, static_cast<Behaviour*>(nullptr));
        _behavioursDirty = true;
    }
    if (!objectGoing) c->gameObject()->RemoveComponent(c);
}

void World::DestroyObjectTree(GameObject* go) {
    Lent<GameObject*> lent(_objectLists);
    std::vector<GameObject*>& subtree = *lent;
    CollectSubtree(go, subtree);
    for (GameObject* o : subtree) o->_destroyRequested = true;
    // Disable calls for the whole tree first, then destroy calls, as an unloading scene does.
    for (GameObject* o : subtree) {
        if (!o->_activeInHierarchy) continue;
        o->_activeInHierarchy = false;
        ++_activationVersion;
        for (auto& c : o->_components)
            if (c->_isBehaviour)
                if (auto* b = static_cast<Behaviour*>(c.get()); b->_onEnableDone) DisableBehaviour(b);
    }
    for (GameObject* o : subtree)
        for (std::size_t i = 0; i < o->_components.size(); ++i) DestroyComponent(o->_components[i].get(), true);
    go->_transform->DetachFromParent();
    go->_scene = nullptr;
    // Freed at compaction, after every other tree in this batch stopped pointing at it.
    for (GameObject* o : subtree) o->_pendingFree = true;
    _objectsDirty = true;
}

void World::Compact() {
    if (_objectsDirty) {
        // One pass over the objects, however many were destroyed this frame.
        // In place, keeping the order (std::stable_partition would take a buffer from the heap).
        std::size_t kept = 0;
        for (std::size_t i = 0; i < _objects.size(); ++i) {
            if (_objects[i]->_pendingFree) _graveyard.push_back(std::move(_objects[i]));
            else if (kept != i) _objects[kept++] = std::move(_objects[i]);
            else ++kept;
        }
        _objects.resize(kept);
        _graveyard.clear();
        _objectsDirty = false;
    }
    if (_behavioursDirty) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < _behaviours.size(); ++i) {
            Behaviour* b = _behaviours[i];
            if (!b) continue;
            b->_worldIndex = kept;
            _behaviours[kept] = b;
            _frameCalls[kept] = _frameCalls[i];
            ++kept;
        }
        _behaviours.resize(kept);
        _frameCalls.resize(kept);
        ++_callsVersion;  // places moved
        _pendingStart.erase(std::remove(_pendingStart.begin(), _pendingStart.end(), nullptr), _pendingStart.end());
        _behavioursDirty = false;
    }
    _routineScheduler.Compact();
}

void World::Clear() {
    _phase = Phase::Idle;
    std::vector<GameObject*> roots;
    for (const auto& o : _objects)
        if (o && !o->_transform->parent()) roots.push_back(o.get());
    for (GameObject* r : roots) DestroyObjectTree(r);
    Compact();
    _objects.clear();
    _behaviours.clear();
    _frameCalls.clear();
    ++_callsVersion;
    _pendingStart.clear();
    _routineScheduler.Clear();
    _delayedCalls.Clear();
    _destroys.clear();
    _scenes.clear();
    _persistent._roots.clear();
    _activeScene = nullptr;
    _fixedAccumulator = 0.0;
    _frame = 0;
    _fixedSteps = 0;
    Transform::TakeChangedTracked();
    ResetDefaultScene();
}

// ---------------------------------------------------------------- routines and delayed calls

RoutineHandle World::StartRoutine(Behaviour* owner, Routine routine) { return _routineScheduler.Start(owner, std::move(routine)); }
RoutineEntry* World::FindEntry(std::uint64_t id) { return _routineScheduler.Find(id); }
void World::Stop(RoutineEntry& entry) { _routineScheduler.Stop(entry); }
void World::StopRoutine(RoutineHandle handle) { _routineScheduler.Stop(handle); }
void World::StopRoutinesOf(Behaviour* owner) { _routineScheduler.StopAllOf(owner); }
void World::ResumeRoutines(WaitKind phase) { _routineScheduler.ResumeDue(phase, _frame, _fixedSteps); }
void World::AddInvoke(Behaviour* owner, std::string_view method, float delay, float repeat) {
    _delayedCalls.Add(owner, method, delay, repeat);
}
void World::CancelInvoke(Behaviour* owner, const std::string_view* method) { _delayedCalls.Cancel(owner, method); }
bool World::IsInvoking(const Behaviour* owner, std::string_view method) const { return _delayedCalls.IsInvoking(owner, method); }

// ---------------------------------------------------------------- the frame

void World::RunStarts() {
    if (_pendingStart.empty()) return;
    // Both lists are members so that a steady frame allocates nothing here.
    _startBatch.clear();
    _startBatch.swap(_pendingStart);
    // A Start may unload a scene at once; links tell which of the others are still alive.
    _startLinks.clear();
    for (Behaviour* b : _startBatch) _startLinks.push_back(b ? b->Link() : nullptr);
    for (std::size_t i = 0; i < _startBatch.size(); ++i) {
        if (!_startLinks[i] || !_startLinks[i]->target) continue;
        Behaviour* b = _startBatch[i];
        if (!b->_onEnableDone) {
            // Switched off before its first frame (a pooled piece): enabling it queues it again.
            b->_startQueued = false;
            continue;
        }
        if (b->_enabledFrame >= _frame) {
            _pendingStart.push_back(b);
            continue;
        }
        b->_startQueued = false;
        b->_started = true;
        RefreshFrameCalls(b);
        b->Start();
    }
}

void World::FixedSteps() {
    _fixedAccumulator += _frameScaledDelta;
    const float frameDelta = Time::deltaTime;
    while (Time::timeScale > 0.0f && _fixedAccumulator + kTimeEpsilon >= Time::fixedDeltaTime) {
        _fixedAccumulator -= Time::fixedDeltaTime;
        ++_fixedSteps;
        Time::inFixedStep = true;
        Time::deltaTime = Time::fixedDeltaTime;
        RunCalls(_fixedUpdateList, kCallsFixedUpdate, [](Behaviour* b) {
            if (b && b->_wantsFixedUpdate && b->_started && b->_onEnableDone) b->FixedUpdate();
        });
        for (System* s : _systems) s->PhysicsStep();
        ResumeRoutines(WaitKind::FixedStep);
        Time::fixedTime += Time::fixedDeltaTime;
        Time::inFixedStep = false;
        Time::deltaTime = frameDelta;
    }
}

void World::Frame(double unscaledDelta) {
    ++_frame;
    Time::frameCount = _frame;
    // Game time accumulates in double so that 60 frames of 1/60 s make exactly one second.
    const double scaled = std::min(unscaledDelta, static_cast<double>(Time::maximumDeltaTime)) * Time::timeScale;
    _frameScaledDelta = scaled;
    Time::unscaledDeltaTime = static_cast<float>(unscaledDelta);
    Time::unscaledTime += unscaledDelta;
    Time::deltaTime = static_cast<float>(scaled);
    Time::time += scaled;
    Time::realDeltaTime = Time::timeScale > 0.0f ? static_cast<float>(unscaledDelta) : 0.0f;

    _phase = Phase::Start;
    for (System* s : _systems) s->BeginFrame();
    RunStarts();

    _phase = Phase::Fixed;
    FixedSteps();

    _phase = Phase::Update;
    RunCalls(_updateList, kCallsUpdate, [](Behaviour* b) {
        if (b && b->_wantsUpdate && b->_started && b->_onEnableDone) b->Update();
    });

    _phase = Phase::Routines;
    ResumeRoutines(WaitKind::NextFrame);

    _phase = Phase::Invokes;
    _delayedCalls.RunDue();

    _phase = Phase::LateUpdate;
    RunCalls(_lateUpdateList, kCallsLateUpdate, [](Behaviour* b) {
        if (b && b->_wantsLateUpdate && b->_started && b->_onEnableDone) b->LateUpdate();
    });
    for (System* s : _systems) s->AfterUpdate();

    _phase = Phase::Render;
    for (System* s : _systems) s->Render();

    _phase = Phase::EndOfFrame;
    ResumeRoutines(WaitKind::EndOfFrame);

    _phase = Phase::Destroy;
    ProcessDestroys();
    for (System* s : _systems) s->EndOfFrame();
    Compact();
    if (_frame == _sceneActivatedAt + 1) KeepRoom();
    _phase = Phase::Idle;
}

void World::KeepRoom() {
    // Room for what a level's frames of play add at most: objects and behaviours that effects
    // bring, a spawn's worth of activations and starts, every behaviour on the call lists.
    const std::size_t behaviours = _behaviours.size(), objects = _objects.size();
    // All that is there and an eighth more; an eighth; a sixteenth (each at least 64).
    const auto all = [](std::size_t n) { return n + n / 8 + 64; };
    const auto eighth = [](std::size_t n) { return n / 8 + 64; };
    const auto sixteenth = [](std::size_t n) { return n / 16 + 64; };
    _objects.reserve(all(objects));
    _behaviours.reserve(all(behaviours));
    _frameCalls.reserve(all(behaviours));
    for (CallList* list : {&_updateList, &_lateUpdateList, &_fixedUpdateList}) list->slots.reserve(all(behaviours));
    _pendingStart.reserve(eighth(behaviours));
    _startBatch.reserve(eighth(behaviours));
    _startLinks.reserve(eighth(behaviours));
    _destroys.reserve(sixteenth(objects));
    _dueDestroys.reserve(sixteenth(objects));
    _graveyard.reserve(sixteenth(objects));
    // Activation and destruction borrow lists a few deep (a spawn that activates a piece whose
    // behaviours activate others).
    while (_objectLists.lists.size() < 4) _objectLists.lists.emplace_back();
    while (_behaviourLists.lists.size() < 4) _behaviourLists.lists.emplace_back();
    for (auto& list : _objectLists.lists) list.reserve(eighth(objects));
    for (auto& list : _behaviourLists.lists) list.reserve(eighth(behaviours));
    _routineScheduler.KeepRoom(eighth(behaviours));
    _delayedCalls.KeepRoom(sixteenth(behaviours));
    for (System* s : _systems) s->KeepRoom();
    // Names of the objects effects and power-ups bring (longer than a string holds in place).
    SpareStrings::KeepRoom(32, 47);
    // Links for objects first referred to while the level runs; a pool's pieces mostly never are.
    Object::KeepRoomForLinks(sixteenth(objects));
    // Last, so that what the lists above took is not counted as in use. A thirty-second of what
    // is in use: a level's objects are mostly its pools, made once, and what its frames add beyond
    // them (effects, power-up visuals) stays far below that in every level; an eighth kept about a
    // megabyte more idle.
    RecycledBlocks::KeepSpares(32, 16);
}

}  // namespace engine
