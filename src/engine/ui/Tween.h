#pragma once
// Tweens: a value moved from where it is to a target over a duration, eased. The UI uses them
// for panels sliding by their anchored position. Tweens advance once per frame after LateUpdate,
// in game time (scaled) unless set to unscaled; one whose target is destroyed ends silently.
//
//   DOAnchorPos(panel, {0, 0}, 1.5f);            // out-quad, the default ease
//   DOAnchorPos(panel, {0, -1920}, 1.5f).SetEase(Ease::Linear).OnComplete([] { ... });
//   Tweens::KillAll();                            // stops and discards every tween
#include <functional>
#include <memory>

#include "engine/core/Math.h"

namespace engine {

class RectTransform;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, OutBack };
float Evaluate(Ease ease, float t);

struct TweenState;

class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<TweenState> s) : _state(std::move(s)) {}
    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetUnscaled(bool unscaled = true);
    TweenHandle& OnComplete(std::function<void()> fn);
    // Stops it where it is (or jumps to the end with complete).
    void Kill(bool complete = false);
    bool IsActive() const;
    float elapsed() const;

private:
    std::shared_ptr<TweenState> _state;
};

// Tweens a rectangle's anchored position to endValue over duration seconds. With snapping the
// position is rounded to whole units along the way.
TweenHandle DOAnchorPos(RectTransform* target, vec2 endValue, float duration, bool snapping = false);

namespace Tweens {
// Advances every tween by this frame's time (the UI system calls it once per frame).
void Update();
void Update(float scaledDelta, float unscaledDelta);
// Stops and discards every tween; with complete they jump to their ends first. Returns how many.
int KillAll(bool complete = false);
int ActiveCount();
}  // namespace Tweens

}  // namespace engine
