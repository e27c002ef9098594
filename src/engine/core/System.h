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
    // Once, at the end of a new scene's first frame (the one where its behaviours start): grow the
    // lists kept between frames to what the scene can need, so that its frames of play never find
    // one full.
    virtual void KeepRoom() {}
    // Once, when a new scene has become the active one (its objects made and switched on), before
    // its first frame: work its first frame would otherwise do, done as part of the load.
    virtual void SceneActivated() {}
};

}  // namespace engine
