/*
 * Moves rectangles over time. DOAnchorPos puts a shared state on a live list and returns a handle
 * to the same state, so later handle calls change the running tween. Update advances the list,
 * applies eased positions and drops finished entries.
 */
#include "engine/ui/Tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace engine {

struct TweenState {
    Ref<RectTransform> target;
    vec2 from{0.0f}, to{0.0f};
    float duration = 0, elapsed = 0, delay = 0;
    Ease ease = Ease::OutQuad;
    bool snapping = false, unscaled = false, active = true;
    std::function<void()> onComplete;

    void Apply(float t) {
        if (!target) return;
        vec2 v = from + (to - from) * Evaluate(ease, t);
        // Rounding applies to the end value too: a target of 10.4 comes to rest at 10.
        if (snapping) v = vec2(std::round(v.x), std::round(v.y));
        target->SetAnchoredPosition(v);
    }
};

namespace {
std::vector<std::shared_ptr<TweenState>>& Live() {
    static std::vector<std::shared_ptr<TweenState>> live;
    return live;
}
}  // namespace

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1.0f - 2 * (1 - t) * (1 - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1.0f - (1 - t) * (1 - t) * (1 - t);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1.0f - 4 * (1 - t) * (1 - t) * (1 - t);
        // Overshoots before settling: t 0.5 gives about 1.09, while t 0 and 1 still give 0 and 1.
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1, u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (_state) _state->ease = ease;
    return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (_state) _state->delay = std::max(0.0f, seconds);
    return *this;
}
TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
    if (_state) _state->unscaled = unscaled;
    return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (_state) _state->onComplete = std::move(fn);
    return *this;
}
// Does not run onComplete, even with complete set. The state stays on the live list, inactive,
// until the next Update removes it.
void TweenHandle::Kill(bool complete) {
    if (!_state || !_state->active) return;
    if (complete) _state->Apply(1.0f);
    _state->active = false;
}
bool TweenHandle::IsActive() const { return _state && _state->active; }
float TweenHandle::elapsed() const { return _state ? _state->elapsed : 0.0f; }

TweenHandle DOAnchorPos(RectTransform* target, vec2 endValue, float duration, bool snapping) {
    auto s = std::make_shared<TweenState>();
    if (!target) {
        Log::Warning("DOAnchorPos: no target; the tween does nothing.");
        s->active = false;
        return TweenHandle(s);
    }
    s->target = Ref<RectTransform>(target);
    // The start is read now, not when a delay runs out.
    s->from = target->anchoredPosition();
    s->to = endValue;
    // A negative, zero or non-finite duration jumps to the end on the next update.
    s->duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    s->snapping = snapping;
    Live().push_back(s);
    return TweenHandle(s);
}

namespace Tweens {

void Update() { Update(Time::deltaTime, Time::unscaledDeltaTime); }

void Update(float scaledDelta, float unscaledDelta) {
    // Completion callbacks may start new tweens: those run from the next update.
    auto running = Live();
    for (auto& s : running) {
        if (!s->active) continue;
        if (!s->target) {
            s->active = false;
            continue;
        }
        float dt = s->unscaled ? unscaledDelta : scaledDelta;
        if (s->delay > 0) {
            // Time left over from the delay goes into the tween: a delay of 0.1 and a step of 0.25
            // leave 0.15 to advance.
            const float used = std::min(s->delay, dt);
            s->delay -= used;
            dt -= used;
            if (s->delay > 0) continue;
        }
        s->elapsed += dt;
        const bool done = s->elapsed >= s->duration;
        s->Apply(done || s->duration <= 0 ? 1.0f : s->elapsed / s->duration);
        if (done) {
            // Cleared before the callback, so that IsActive is already false inside it.
            s->active = false;
            if (s->onComplete) s->onComplete();
        }
    }
    // Works on the real list, so tweens started by callbacks are kept.
    std::erase_if(Live(), [](const auto& s) { return !s->active; });
}

// Completion callbacks are not run. The count leaves out tweens that had already ended.
int KillAll(bool complete) {
    auto& live = Live();
    int n = 0;
    for (auto& s : live)
        if (s->active) {
            if (complete) s->Apply(1.0f);
            s->active = false;
            ++n;
        }
    live.clear();
    return n;
}

int ActiveCount() {
    int n = 0;
    // Killed tweens can linger until the next Update, so the list's size would be too high.
    for (auto& s : Live()) n += s->active ? 1 : 0;
    return n;
}

}  // namespace Tweens

}  // namespace engine
