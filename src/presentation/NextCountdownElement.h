#pragma once
// One label of the start countdown. Each hands over to the next when its display calls
// EnableNextElement (the label's animation does, when it ends); "One!" starts the rider's push-off,
// and "Go!" closes the chain by hiding its target.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class NextCountdownElement : public engine::Behaviour {
public:
    static void Describe(engine::Schema<NextCountdownElement>& s);

    // The next element; for "Go!" the object to hide.
    engine::Ref<engine::GameObject> _elementToEnable;

    void EnableNextElement();
    void Start() override;
};

}  // namespace game
