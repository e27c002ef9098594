/*
 * Awake makes its choices in a fixed order: child, scale, then angles, each behind its own flag.
 * The results are kept in the fields beside the flags. No other method here draws again, so
 * switching the object off and on does not change them.
 */
#include "level/ObjectRandomiser.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"

namespace game {

using namespace engine;

void ObjectRandomiser::Describe(Schema<ObjectRandomiser>& s) {
    s.Field("_selectNewObject", &ObjectRandomiser::_selectNewObject);
    s.Field("_hasRandomScale", &ObjectRandomiser::_hasRandomScale);
    s.Field("_hasRandomXRotation", &ObjectRandomiser::_hasRandomXRotation);
    s.Field("_hasRandomYRotation", &ObjectRandomiser::_hasRandomYRotation);
    s.Field("_hasRandomZRotation", &ObjectRandomiser::_hasRandomZRotation);
}
REGISTER_BEHAVIOUR(ObjectRandomiser);

void ObjectRandomiser::Awake() {
    _childCount = transform()->childCount();
    if (_selectNewObject) {
        if (_childCount == 0) {
            Log::Error("ObjectRandomiser on \"" + gameObject()->name + "\": _selectNewObject is set but the object has no children.");
        } else {
            // All children are hidden first, so exactly one ends up active whichever of them the
            // template had showing.
            for (Transform* child : transform()->children()) child->gameObject()->SetActive(false);
            _objectToActivateID = Random::Range(0, _childCount);
            transform()->GetChild(_objectToActivateID)->gameObject()->SetActive(true);
        }
    }
    if (_hasRandomScale) {
        _currentScale = transform()->localScale();
        _scaleFactor = Random::Range(0.9f, 1.1f);
        // The factor multiplies the scale the object already has and keeps its proportions: a
        // scale of (2, 4, 2) with factor 1.05 becomes (2.1, 4.2, 2.1).
        transform()->SetLocalScale(_currentScale * _scaleFactor);
    }
    vec3 angles = transform()->localEulerAngles();
    if (_hasRandomXRotation) angles.x = static_cast<float>(Random::Range(0, 360));
    if (_hasRandomYRotation) angles.y = static_cast<float>(Random::Range(0, 360));
    if (_hasRandomZRotation) angles.z = static_cast<float>(Random::Range(0, 360));
    _randomRotation = angles;
    transform()->SetEulerAngles(angles);
}

}  // namespace game
