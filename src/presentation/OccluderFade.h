#pragma once
// On the main camera: whatever stands between the camera and the rider (a tree just passed, a
// fence, tall scenery) fades to see-through while it is in the way and comes back once it is not,
// so the rider is never lost from view. Looks at mesh renderers the camera can see whose world
// bounds cross the line from the camera to the rider's body, grown by `_margin`, leaving out what
// holds the rider's feet (the ground ridden on) or the camera (a dome around the view).
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
template <typename T> struct Schema;
class Renderer;
}  // namespace engine

namespace game {

class OccluderFade : public engine::Behaviour {
public:
    static void Describe(engine::Schema<OccluderFade>& s);
    // Room for more occluders than a camera ever looks through at once, so a frame never grows it.
    OccluderFade() { _faded.reserve(64); }

    float _fadedAlpha = 0.25f;   // how opaque an occluder stays
    float _fadeSeconds = 0.15f;  // to fade out or back in
    float _margin = 0.35f;       // room around the line to the rider
    float _riderHeight = 0.9f;   // the point looked at, above the rider's origin

    void LateUpdate() override;
    void OnDisable() override;

    // Renderers faded at this moment (for tests and the trace).
    std::size_t FadedCount() const;

private:
    struct Faded {
        engine::Ref<engine::Renderer> renderer;
        float alpha = 1.0f;     // its own alpha, restored at the end
        float amount = 0.0f;    // 0 … 1 of the fade
        bool inTheWay = false;  // this frame
    };
    std::vector<Faded> _faded;
    void Apply(Faded& f) const;
};

}  // namespace game
