#pragma once
// A countdown label's own display: it pops in large and settles, fading, over `duration` seconds
// of game time, then calls its bindings (the element's EnableNextElement). Runs each time the label
// is shown; with _waitForLevelStart it holds until the first press has started the level.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/EventBinding.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class CountdownLabelAnimation : public engine::Behaviour {
public:
    static void Describe(engine::Schema<CountdownLabelAnimation>& s);

    float duration = 0.8f;
    float startScale = 1.8f;
    bool _waitForLevelStart = false;
    std::vector<engine::EventBinding> onFinished;

    void OnEnable() override;

private:
    engine::Routine Play();
};

}  // namespace game
