/*
 * Animates the scale and alpha of its own object in a routine started at each enabling, then fires
 * the bindings once.
 */
#include "presentation/CountdownLabelAnimation.h"

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "run/Game.h"

namespace game {

using namespace engine;

void CountdownLabelAnimation::Describe(Schema<CountdownLabelAnimation>& s) {
    s.Field("duration", &CountdownLabelAnimation::duration);
    s.Field("startScale", &CountdownLabelAnimation::startScale);
    s.Field("_waitForLevelStart", &CountdownLabelAnimation::_waitForLevelStart);
    s.Field("onFinished", &CountdownLabelAnimation::onFinished);
}
REGISTER_BEHAVIOUR(CountdownLabelAnimation);

void CountdownLabelAnimation::OnEnable() { StartRoutine(Play()); }

Routine CountdownLabelAnimation::Play() {
    Graphic* graphic = GetComponent<Graphic>();
    if (_waitForLevelStart) {
        // Zero scale keeps the label out of sight while the object stays active and its routine
        // can wait.
        transform()->SetLocalScale(vec3(0.0f));
        co_await Wait::Until([] { return Game::instance && Game::instance->isLevelStarted; });
    }
    // With a duration of zero the loop is skipped, and the final scale and the bindings follow at
    // once.
    for (float t = 0.0f; t < duration; t += Time::deltaTime) {
        const float k = duration > 0.0f ? t / duration : 1.0f;
        // Fast at first, then slowing: halfway, k = 0.5 gives 0.75, so a start scale of 1.8 has
        // come down to 1.2 and alpha is 0.85.
        const float eased = 1.0f - (1.0f - k) * (1.0f - k);
        transform()->SetLocalScale(vec3(startScale + (1.0f - startScale) * eased));
        if (graphic) {
            Color c = graphic->color;
            c.a = 1.0f - 0.6f * k * k;
            graphic->color = c;
        }
        co_await Wait::NextFrame();
    }
    transform()->SetLocalScale(vec3(1.0f));
    InvokeBindings(onFinished);
}

}  // namespace game
