#pragma once
// A small count-up timer: advanced by hand, finished once the current time reaches the end, and
// then left unchanged until it is reset.
namespace game {

class Timer {
public:
    Timer(float endTime, float startTime, float currentTime) : startTime(startTime), endTime(endTime), _currentTime(currentTime) {}

    float startTime;
    float endTime;

    float CurrentTime() const { return _currentTime; }
    bool IsFinished() const { return _currentTime >= endTime; }
    void UpdateTimer(float deltaTime);
    void ResetTimer() { _currentTime = 0.0f; }

private:
    float _currentTime;
};

}  // namespace game
