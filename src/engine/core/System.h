#pragma once
// An engine service that takes part in the frame (physics, rendering, audio, UI). Systems are
// registered with the World and called in registration order at their phase.
namespace engine {

class System {
public:
    virtual ~System() = default;
    virtual void BeginFrame() {}      // after input, before Start
    virtual void PhysicsStep() {}     // after FixedUpdate of every behaviour, once per fixed step
    virtual void AfterUpdate() {}     // after LateUpdate (UI layout, camera rig)
    virtual void Render() {}          // the rendering phase
    virtual void EndOfFrame() {}      // after end-of-frame routines and pending destruction
};

}  // namespace engine
