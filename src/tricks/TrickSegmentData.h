#pragma once
// One playable trick segment as the controller keeps it: the template it is made from, the scene
// object made from it and the segment behaviour on that object. Made once per level on the
// controller's first frame and reused for every trick (activated and deactivated, never destroyed).
#include "engine/core/GameObject.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class TrickSegment;

struct TrickSegmentData {
    static void Describe(engine::Schema<TrickSegmentData>& s);

    engine::Ref<engine::GameObject> _trickSegmentTemplate;
    engine::Ref<engine::GameObject> _instance;
    engine::Ref<TrickSegment> trickSegment;

    // Makes the instance at the scene root and creates its segment; a template without a
    // TrickSegment is reported and leaves the entry empty.
    void OnCreate();
};

}  // namespace game
