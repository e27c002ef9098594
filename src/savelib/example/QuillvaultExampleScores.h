#pragma once
// The store's example behaviour as a plain class, for an engine behaviour to wrap:
// call Start() on the behaviour's first frame and Update(deltaTime) every frame after it, with
// the frame's game time in seconds. The five-second wait counts that time, so it stands still
// while the game is paused. Random numbers come from the host's generator.

#include <functional>

namespace savelib {

class QuillvaultExampleScores {
public:
    // Returns a uniform integer in [min, max).
    using RandomRange = std::function<int(int min, int max)>;

    explicit QuillvaultExampleScores(RandomRange randomRange);

    void Start();
    void Update(float deltaTime);

    // The routine's state, for a wrapper that drives it as a resumable routine instead.
    bool Waiting() const { return waiting_; }

private:
    void ChangeValuesAfterSeconds(float sec);
    void SetRandomScores();

    RandomRange random_;
    bool waiting_ = false;
    float remaining_ = 0.0f;
};

}  // namespace savelib
