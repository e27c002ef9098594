#pragma once
// The level's slope generator as the run's lower folders see it: the rider's death stops it, and the
// HUD hides the goal slider of an endless level that builds its slope at run time. The level folder
// implements it; nothing below it names the generator's class.
namespace game {

class ISlopeGenerator {
public:
    virtual ~ISlopeGenerator() = default;
    // Stops placing pieces: the level has ended.
    virtual void EndLevelGen() = 0;
};

}  // namespace game
