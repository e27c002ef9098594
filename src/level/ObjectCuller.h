#pragma once
// Switches the behaviours of its object and of that object's ancestors off while the object's renderer
// is seen by no camera, and on again when it is seen. A LevelMover among them keeps running.
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class ObjectCuller : public engine::Behaviour {
public:
    static void Describe(engine::Schema<ObjectCuller>& s);

    // Collected once, on the first frame: the object's own behaviours first, then its ancestors'.
    std::vector<engine::Ref<engine::Behaviour>> _parentComponents;
    std::vector<engine::Ref<engine::Behaviour>> _currentComponents;

    static void EnableComponents(bool value, const std::vector<engine::Ref<engine::Behaviour>>& components);

    void Start() override;
    void OnBecameVisible() override;
    void OnBecameInvisible() override;

private:
    void SetAllEnabled(bool value);
};

}  // namespace game
