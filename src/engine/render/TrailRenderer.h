#pragma once
// A ribbon left behind a moving object (the ski trail): points are dropped as the object moves and
// fade out after `time` seconds of game time. With `emitting` off no new points are added and the
// ribbon shrinks away; an object that goes inactive drops its ribbon.
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

template <typename T> struct Schema;

struct TrailPoint {
    vec3 position;
    double time;
};

class TrailRenderer : public Renderer {
public:
    TrailRenderer();
    ~TrailRenderer() override;
    static void Describe(Schema<TrailRenderer>& s);

    float time = 0.6f;
    float startWidth = 0.3f;
    float endWidth = 0.0f;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.15f;
    bool emitting = true;
    // Keeps the ribbon flat on the ground (normal +y) instead of turning it towards the camera.
    bool alignToGround = true;

    void Clear() { _points.clear(); }
    const std::vector<TrailPoint>& points() const { return _points; }
    // The ribbon from the oldest point to the object's current position (while emitting).
    bool hasHead() const { return emitting && _active; }

    void Tick();
    static const std::vector<TrailRenderer*>& all();

    Bounds localBounds() const override { return _bounds; }
    bool worldSpaceBounds() const override { return true; }

private:
    std::vector<TrailPoint> _points;
    Bounds _bounds;
    bool _active = false;
};

}  // namespace engine
