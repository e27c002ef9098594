#pragma once
// Gives each copy of a scenery piece its own look once, when the copy is created: one random child
// shown, a random scale of 0.9 … 1.1 and whole-degree random angles. A pooled copy keeps its look
// however often it is reused.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class ObjectRandomiser : public engine::Behaviour {
public:
    static void Describe(engine::Schema<ObjectRandomiser>& s);

    bool _selectNewObject = false;
    int _childCount = 0;
    int _objectToActivateID = 0;
    bool _hasRandomScale = true;
    engine::vec3 _currentScale{1.0f};
    float _scaleFactor = 1.0f;
    bool _hasRandomXRotation = false;
    bool _hasRandomYRotation = false;
    bool _hasRandomZRotation = false;
    engine::vec3 _randomRotation{0.0f};

    void Awake() override;
};

}  // namespace game
