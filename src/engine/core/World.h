#pragma once
// The engine's object world and frame loop. One World per process; the main loop calls Frame once
// per rendered frame. Everything here runs on the main thread. The behaviours' routines and delayed
// calls are kept by a RoutineScheduler and DelayedCalls that the frame drives at its fixed places.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DelayedCalls.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/System.h"

namespace engine {


class World {
public:
    static World& Get();

    // Runs one frame of unscaledDelta real seconds (input must already be set for this frame).
    void Frame(double unscaledDelta);

    void AddSystem(System* system);
    void RemoveSystem(System* system);

    Scene* activeScene() const { return _activeScene; }
    Scene* persistentScene() { return &_persistent; }
    // A new scene that is not yet loaded: objects built into it stay inactive until ActivateScene.
    Scene* CreateScene(const std::string& name, int buildIndex);
    // Destroys a scene's objects at once (disable and destroy calls run) and forgets the scene.
    void UnloadScene(Scene* scene);
    // Makes the scene the active, loaded one and activates its objects in hierarchy order.
    void ActivateScene(Scene* scene);
    void MoveRootToScene(GameObject* root, Scene* scene);

    // Destroys everything: scenes, persistent objects, routines, calls. Tests start from here.
    void Clear();

    std::size_t liveObjectCount() const;
    std::vector<GameObject*> LiveObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& allObjects() const { return _objects; }

    // ---- object model (called through GameObject, Behaviour and the free functions) ----
    GameObject* NewObject(const std::string& name, Scene* scene, bool prototype);
    void RequestDestroy(Object* object, float delay);
    void OnAttached(Component* component);
    void SetActive(GameObject* go, bool value);
    void UpdateActivation(GameObject* go);  // after reparenting
    void SetEnabled(Behaviour* b, bool value);
    RoutineHandle StartRoutine(Behaviour* owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(Behaviour* owner);
    void AddInvoke(Behaviour* owner, std::string_view method, float delay, float repeat);
    void CancelInvoke(Behaviour* owner, const std::string_view* method);
    bool IsInvoking(const Behaviour* owner, std::string_view method) const;
    RoutineEntry* FindEntry(std::uint64_t id);

    // Runs routine entries waiting for a fixed step (called by the fixed-step loop).
    void ResumeRoutines(WaitKind phase);
    void Stop(RoutineEntry& entry);

    long frame() const { return _frame; }
    // Changes whenever some object's active-in-hierarchy flag does (activation, deactivation,
    // destruction): a system that keeps lists of active things rebuilds them only then.
    std::uint64_t activationVersion() const { return _activationVersion; }
    enum class Phase { Idle, Start, Fixed, Update, Routines, Invokes, LateUpdate, Render, EndOfFrame, Destroy };
    Phase phase() const { return _phase; }
    long fixedStepCount() const { return _fixedSteps; }

private:
    World();
    struct PendingDestroy {
        Object* object;
        double due;
    };

    // Lists lent out for the length of one call, one per nesting depth (activation calls activate
    // more): once the deepest nesting has been seen, activating and destroying allocate nothing.
    template <typename T>
    struct LentLists {
        std::deque<std::vector<T>> lists;  // a deque: lists lent further out never move
        std::size_t used = 0;
    };
    template <typename T>
    class Lent {
    public:
        explicit Lent(LentLists<T>& from) : _from(from) {
            if (_from.used == _from.lists.size()) _from.lists.emplace_back();
            _list = &_from.lists[_from.used++];
            _list->clear();
        }
        ~Lent() { --_from.used; }
        Lent(const Lent&) = delete;
        Lent& operator=(const Lent&) = delete;
        std::vector<T>& operator*() const { return *_list; }
        std::vector<T>* operator->() const { return _list; }

    private:
        LentLists<T>& _from;
        std::vector<T>* _list;
    };

    void CollectSubtree(GameObject* go, std::vector<GameObject*>& out);
    bool ShouldBeActive(const GameObject* go) const;
    void ResetDefaultScene();
    void FlipActiveFlags(GameObject* go, bool active, std::vector<GameObject*>& changed);
    static void BehavioursOf(const GameObject* o, std::vector<Behaviour*>& out);
    void Activate(GameObject* go);
    void Deactivate(GameObject* go);
    void EnableBehaviour(Behaviour* b);
    void DisableBehaviour(Behaviour* b);
    void RunStarts();
    void FixedSteps();
    void ProcessDestroys();
    void DestroyNow(Object* object);
    void DestroyObjectTree(GameObject* go);
    void DestroyComponent(Component* c, bool objectGoing);
    void Compact();
    void KeepRoom();

    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<std::unique_ptr<GameObject>> _graveyard;
    std::vector<Behaviour*> _behaviours;
    // Beside each listed behaviour, the frame calls it takes now (kCallsUpdate...): the frame's loops
    // read these bytes and touch only the behaviours that take the call, not the thousands of
    // pooled, switched-off or not yet started ones.
    std::vector<std::uint8_t> _frameCalls;
    static constexpr std::uint8_t kCallsUpdate = 1, kCallsLateUpdate = 2, kCallsFixedUpdate = 4;
    void RefreshFrameCalls(const Behaviour* b);
    // The places in _behaviours of those that take one call, in that order; rebuilt only when some
    // behaviour's calls changed (_callsVersion), so a frame does not even read the bytes of the
    // thousands that take none.
    struct CallList {
        std::vector<std::uint32_t> slots;
        std::uint64_t version = ~std::uint64_t{0};
        bool partial = false;  // rebuilt in the middle of a loop: only the places after one
    };
    std::uint64_t _callsVersion = 0;
    CallList _updateList, _lateUpdateList, _fixedUpdateList;
    void BuildCallList(CallList& list, std::uint8_t call, std::size_t from);
    // Calls `call` on each behaviour that takes it, in list order. A behaviour that starts taking
    // it during the loop, at a later place, is called in this loop too, as a walk over the whole
    // list would call it.
    template <typename Call>
    void RunCalls(CallList& list, std::uint8_t call, Call&& invoke);
    std::vector<Behaviour*> _pendingStart;
    std::vector<Behaviour*> _startBatch;
    std::vector<std::shared_ptr<ObjectLink>> _startLinks;
    RoutineScheduler _routineScheduler;
    DelayedCalls _delayedCalls;
    std::vector<PendingDestroy> _destroys;
    std::vector<std::shared_ptr<ObjectLink>> _dueDestroys;  // ProcessDestroys' own, kept between frames
    std::vector<System*> _systems;
    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene _persistent{"DontDestroyOnLoad", -1};
    Scene* _activeScene = nullptr;
    Phase _phase = Phase::Idle;
    long _fixedSteps = 0;
    bool _objectsDirty = false;
    double _fixedAccumulator = 0.0;
    double _frameScaledDelta = 0.0;
    long _frame = 0;
    long _sceneActivatedAt = -1;  // the frame during or after which the active scene came in
    std::uint64_t _activationVersion = 0;
    bool _behavioursDirty = false;
    LentLists<GameObject*> _objectLists;
    LentLists<Behaviour*> _behaviourLists;
};

}  // namespace engine
