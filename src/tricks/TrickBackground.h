#pragma once
// The backdrop shown around the rider in trick mode. Enabled, it turns its renderers fully
// transparent and fades them in 0.2 s later; asked to fade out it vanishes at once (a fade always
// starts from transparent), blends towards transparent over 5 s and then deactivates itself.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
template <typename T> struct Schema;
class Renderer;
}

namespace game {

class TrickBackground : public engine::Behaviour {
public:
    static void Describe(engine::Schema<TrickBackground>& s);

    // At least two: the end of a fade reads the second one to tell a fade-out from a fade-in.
    std::vector<engine::Ref<engine::Renderer>> _renderers{engine::Ref<engine::Renderer>()};
    float _timeToFadeIn = 3.0f;

    void FadeIn();
    void FadeOut();
    engine::Routine CoFadeIn(engine::Color desiredColour, float timeTillFade);
    void CheckColour();

    void OnEnable() override;

private:
    void SetColour(engine::Color colour);
};

}  // namespace game
