/*
 * Fades a set of renderers between transparent and white. Enabling schedules FadeIn, while FadeOut
 * first cancels whatever is pending or running. Both run CoFadeIn, which ends by calling
 * CheckColour to switch the object off after a fade to transparent.
 */
#include "tricks/TrickBackground.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"

namespace game {

using namespace engine;

void TrickBackground::Describe(Schema<TrickBackground>& s) {
    s.Field("_renderers", &TrickBackground::_renderers);
    s.Field("_timeToFadeIn", &TrickBackground::_timeToFadeIn);
    s.Method("FadeIn", &TrickBackground::FadeIn);
    s.Method("FadeOut", &TrickBackground::FadeOut);
    s.Method("CheckColour", &TrickBackground::CheckColour);
}
REGISTER_BEHAVIOUR(TrickBackground);

void TrickBackground::OnEnable() {
    SetColour(Color::Clear());
    Invoke("FadeIn", 0.2f);
}

void TrickBackground::FadeIn() { StartRoutine(CoFadeIn(Color::White(), _timeToFadeIn)); }

void TrickBackground::FadeOut() {
    if (!gameObject()->activeInHierarchy()) return;
    // A fade-in still pending or running must not bring the backdrop back.
    CancelInvoke("FadeIn");
    StopAllRoutines();
    StartRoutine(CoFadeIn(Color::Clear(), 5.0f));
}

Routine TrickBackground::CoFadeIn(Color desiredColour, float timeTillFade) {
    const vec4 from = Color::Clear().ToVec4(), to = desiredColour.ToVec4();
    float elapsed = 0.0f;
    while (elapsed < timeTillFade) {
        const vec4 c = math::Mix(from, to, math::Clamp01(elapsed / timeTillFade));
        SetColour(Color(c));
        co_await Wait::NextFrame();
        elapsed += Time::deltaTime;
    }
    // The loop ends before the fraction reaches 1, so the exact target is set here; CheckColour
    // tests for equality and would miss a nearly transparent colour. With a duration of 0 the
    // loop, and its division, is skipped.
    SetColour(desiredColour);
    CheckColour();
}

void TrickBackground::CheckColour() {
    // Without a second renderer the object stays active after a fade-out.
    if (_renderers.size() < 2 || !_renderers[1]) return;
    if (_renderers[1]->color() == Color::Clear()) gameObject()->SetActive(false);
}

void TrickBackground::SetColour(Color colour) {
    for (auto& r : _renderers)
        if (r) r->SetColor(colour);
}

}  // namespace game
