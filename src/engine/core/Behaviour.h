#pragma once
// Base of game code: a component with the engine's lifecycle calls, routines and delayed calls.
//
// Order (each frame): input; Start of behaviours enabled since the last frame; fixed steps
// (FixedUpdate of all, then physics); Update; routines; delayed calls due; LateUpdate; rendering;
// end-of-frame routines; pending destruction; settings flush.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

class Behaviour : public Component {
public:
    Behaviour() { _isBehaviour = true; }
    ~Behaviour() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Raised by the renderer on this object when it comes into any camera's view and when it leaves
    // every view. Delivered to disabled behaviours too, so a behaviour that switched itself off while
    // unseen hears that it is seen again.
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}

    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    // Runs the routine to its first suspension at once; it then resumes as its awaits say.
    // Stopped by StopRoutine, StopAllRoutines, deactivation of the object or destruction.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Calls the method of that name (from the class's reflected method table) after delay seconds
    // of game time; repeatRate > 0 repeats it. Delayed calls die only with the behaviour.
    void Invoke(std::string_view methodName, float delay);
    void InvokeRepeating(std::string_view methodName, float delay, float repeatRate);
    void CancelInvoke(std::string_view methodName);
    void CancelInvoke();
    bool IsInvoking(std::string_view methodName) const;

protected:
    // Engine components that need no per-frame call opt out, so thousands of them cost nothing.
    void ReceiveFrameCalls(bool update, bool lateUpdate, bool fixedUpdate) {
        _wantsUpdate = update;
        _wantsLateUpdate = lateUpdate;
        _wantsFixedUpdate = fixedUpdate;
    }

private:
    friend class World;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _startQueued = false;
    std::size_t _worldIndex = 0;  // place in the world's behaviour list, kept by the world
    bool _onEnableDone = false;  // OnEnable ran and OnDisable has not yet
    bool _wantsUpdate = true, _wantsLateUpdate = true, _wantsFixedUpdate = true;
    long _enabledFrame = 0;
};

}  // namespace engine
