#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"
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
    go->name = name;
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
        }
    }
}

void World::BehavioursOf(const GameObject* o, std::vector<Behaviour*>& out) {
    // A copy: the calls made on them may add or remove components.
    for (const auto& c : o->_components)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) out.push_back(b);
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

void World::EnableBehaviour(Behaviour* b) {
    b->_onEnableDone = true;
    b->OnEnable();
    if (!b->_started && !b->_startQueued) {
        b->_startQueued = true;
        b->_enabledFrame = _frame;
        _pendingStart.push_back(b);
    }
}

void World::DisableBehaviour(Behaviour* b) {
    b->_onEnableDone = false;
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
    auto* b = dynamic_cast<Behaviour*>(component);
    if (!b) return;
    b->_worldIndex = _behaviours.size();
    _behaviours.push_back(b);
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
    const auto roots = scene->_roots;
    for (GameObject* root : roots) UpdateActivation(root);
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
    std::vector<std::pair<std::shared_ptr<ObjectLink>, double>> due;
    std::vector<PendingDestroy> later;
    for (const auto& d : _destroys) {
        if (d.due <= Time::time + kTimeEpsilon) due.emplace_back(d.object->Link(), d.due);
        else later.push_back(d);
    }
    _destroys = std::move(later);
    for (auto& [link, when] : due)
        if (link->target) DestroyNow(link->target);
    Compact();
}

void World::DestroyNow(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object)) DestroyObjectTree(go);
    else if (auto* c = dynamic_cast<Component*>(object); c && !dynamic_cast<Transform*>(c)) DestroyComponent(c, false);
}

void World::DestroyComponent(Component* c, bool objectGoing) {
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        if (b->_onEnableDone) DisableBehaviour(b);
        if (b->_awoken) b->OnDestroy();
        StopRoutinesOf(b);
        CancelInvoke(b, nullptr);
        // By its own index: a search of the whole list per destroyed behaviour would make
        // destroying many of them quadratic. Only a behaviour waiting for Start is in that list.
        if (b->_worldIndex < _behaviours.size() && _behaviours[b->_worldIndex] == b) _behaviours[b->_worldIndex] = nullptr;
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
        for (auto& c : o->_components)
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->_onEnableDone) DisableBehaviour(b);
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
        auto keep = std::stable_partition(_objects.begin(), _objects.end(), [](const auto& o) { return !o->_pendingFree; });
        _graveyard.insert(_graveyard.end(), std::make_move_iterator(keep), std::make_move_iterator(_objects.end()));
        _objects.erase(keep, _objects.end());
        _graveyard.clear();
        _objectsDirty = false;
    }
    if (_behavioursDirty) {
        _behaviours.erase(std::remove(_behaviours.begin(), _behaviours.end(), nullptr), _behaviours.end());
        for (std::size_t i = 0; i < _behaviours.size(); ++i) _behaviours[i]->_worldIndex = i;
        _pendingStart.erase(std::remove(_pendingStart.begin(), _pendingStart.end(), nullptr), _pendingStart.end());
        _behavioursDirty = false;
    }
    CompactRoutines();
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
    _pendingStart.clear();
    _routines.clear();
    _invokes.clear();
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

// ---------------------------------------------------------------- routines

RoutineHandle World::StartRoutine(Behaviour* owner, Routine routine) {
    if (!routine.handle()) return {};
    if (!owner->gameObject() || !owner->gameObject()->_activeInHierarchy) {
        Log::Warning("Routine couldn't be started because the game object '" +
                     (owner->gameObject() ? owner->gameObject()->name : std::string()) + "' is inactive!");
        return {};
    }
    auto entry = std::make_unique<RoutineEntry>();
    RoutineEntry* e = entry.get();
    e->id = _nextRoutineId++;
    e->owner = owner;
    routine.handle().promise().entry = e;
    e->waiting = routine.handle();
    e->root = std::move(routine);
    _routines.push_back(std::move(entry));
    Resume(*e);
    return RoutineHandle{e->id};
}

RoutineEntry* World::FindEntry(std::uint64_t id) {
    for (auto& e : _routines)
        if (e && e->id == id) return e.get();
    return nullptr;
}

void World::Stop(RoutineEntry& e) {
    if (e.finished) return;
    e.stopped = true;
    if (!e.running) {
        e.finished = true;
        e.root = Routine();  // destroys the coroutine frames, nested ones with them
    }
}

void World::StopRoutine(RoutineHandle handle) {
    if (RoutineEntry* e = FindEntry(handle.id)) Stop(*e);
}

void World::StopRoutinesOf(Behaviour* owner) {
    for (auto& e : _routines)
        if (e && e->owner == owner) Stop(*e);
}

void World::Resume(RoutineEntry& e) {
    std::coroutine_handle<> h = e.waiting;
    e.waiting = {};
    e.kind = WaitKind::None;
    e.predicate = nullptr;
    e.running = true;
    h.resume();
    e.running = false;
    if (e.stopped || e.root.done()) {
        e.finished = true;
        e.root = Routine();
    }
}

void World::ResumeRoutines(WaitKind phase) {
    const std::size_t count = _routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineEntry& e = *_routines[i];
        if (e.finished || !e.waiting) continue;
        bool due = false;
        switch (e.kind) {
            case WaitKind::NextFrame: due = phase == WaitKind::NextFrame && _frame >= e.minFrame; break;
            case WaitKind::Seconds:
                due = phase == WaitKind::NextFrame && _frame >= e.minFrame && Time::time + kTimeEpsilon >= e.wakeTime;
                break;
            case WaitKind::RealSeconds:
                due = phase == WaitKind::NextFrame && _frame >= e.minFrame && Time::unscaledTime + kTimeEpsilon >= e.wakeTime;
                break;
            case WaitKind::Until: due = phase == WaitKind::NextFrame && _frame >= e.minFrame && e.predicate && e.predicate(); break;
            case WaitKind::EndOfFrame: due = phase == WaitKind::EndOfFrame && _frame >= e.minFrame; break;
            case WaitKind::FixedStep: due = phase == WaitKind::FixedStep && _fixedSteps >= e.minFrame; break;
            case WaitKind::None: break;
        }
        if (due && !e.finished) Resume(e);
    }
}

void World::CompactRoutines() {
    _routines.erase(std::remove_if(_routines.begin(), _routines.end(), [](const auto& e) { return e->finished && !e->running; }),
                    _routines.end());
}

namespace detail {
void Suspend(RoutineEntry* entry, std::coroutine_handle<> h, WaitKind kind, double seconds, std::function<bool()> predicate) {
    if (!entry) return;
    World& w = World::Get();
    entry->waiting = h;
    entry->kind = kind;
    entry->predicate = std::move(predicate);
    switch (kind) {
        case WaitKind::EndOfFrame:
            entry->minFrame = w.phase() == World::Phase::EndOfFrame || w.phase() == World::Phase::Destroy ? w.frame() + 1 : w.frame();
            break;
        case WaitKind::FixedStep: entry->minFrame = w.fixedStepCount() + 1; break;
        case WaitKind::RealSeconds:
            entry->minFrame = w.frame() + 1;
            entry->wakeTime = Time::unscaledTime + seconds;
            break;
        default:
            entry->minFrame = w.frame() + 1;
            entry->wakeTime = Time::time + seconds;
            break;
    }
}
}  // namespace detail

// ---------------------------------------------------------------- delayed calls

void World::AddInvoke(Behaviour* owner, const std::string& method, float delay, float repeat) {
    const TypeInfo* info = owner->typeInfo();
    const MethodInfo* m = info ? info->FindMethod(method) : nullptr;
    if (!m) {
        Log::Error("Trying to Invoke method: " + (info ? info->name : std::string("?")) + "." + method + " couldn't be called.");
        return;
    }
    _invokes.push_back({owner, method, Time::time + std::max(0.0f, delay), repeat, _invokeOrder++});
}

void World::CancelInvoke(Behaviour* owner, const std::string* method) {
    for (auto& inv : _invokes)
        if (inv.owner == owner && (!method || inv.method == *method)) inv.cancelled = true;
}

bool World::IsInvoking(const Behaviour* owner, const std::string& method) const {
    for (const auto& inv : _invokes)
        if (!inv.cancelled && inv.owner == owner && inv.method == method) return true;
    return false;
}

void World::RunInvokes() {
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < _invokes.size(); ++i)
        if (!_invokes[i].cancelled && _invokes[i].due <= Time::time + kTimeEpsilon) due.push_back(i);
    std::sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
        return _invokes[a].due != _invokes[b].due ? _invokes[a].due < _invokes[b].due : _invokes[a].order < _invokes[b].order;
    });
    for (std::size_t i : due) {
        // Copy: the call may add delayed calls and move the list.
        Invocation inv = _invokes[i];
        if (_invokes[i].cancelled) continue;
        if (inv.repeat > 0.0f) _invokes[i].due += inv.repeat;
        else _invokes[i].cancelled = true;
        CallMethod(inv.owner, inv.method);
    }
    _invokes.erase(std::remove_if(_invokes.begin(), _invokes.end(), [](const Invocation& v) { return v.cancelled; }),
                   _invokes.end());
}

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
        for (std::size_t i = 0; i < _behaviours.size(); ++i) {
            Behaviour* b = _behaviours[i];
            if (b && b->_wantsFixedUpdate && b->_started && b->_onEnableDone) b->FixedUpdate();
        }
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
    for (std::size_t i = 0; i < _behaviours.size(); ++i) {
        Behaviour* b = _behaviours[i];
        if (b && b->_wantsUpdate && b->_started && b->_onEnableDone) b->Update();
    }

    _phase = Phase::Routines;
    ResumeRoutines(WaitKind::NextFrame);

    _phase = Phase::Invokes;
    RunInvokes();

    _phase = Phase::LateUpdate;
    for (std::size_t i = 0; i < _behaviours.size(); ++i) {
        Behaviour* b = _behaviours[i];
        if (b && b->_wantsLateUpdate && b->_started && b->_onEnableDone) b->LateUpdate();
    }
    for (System* s : _systems) s->AfterUpdate();

    _phase = Phase::Render;
    for (System* s : _systems) s->Render();

    _phase = Phase::EndOfFrame;
    ResumeRoutines(WaitKind::EndOfFrame);

    _phase = Phase::Destroy;
    ProcessDestroys();
    for (System* s : _systems) s->EndOfFrame();
    Compact();
    _phase = Phase::Idle;
}

}  // namespace engine
