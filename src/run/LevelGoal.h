#pragma once
// What the HUD reads of the level's goal without knowing the goal's type: how far the rider has
// come, 0 at the start and 1 at the goal. Game::goal refers to a component that implements it.
namespace game {

class LevelGoal {
public:
    virtual ~LevelGoal() = default;
    virtual float DistanceToPlayer() const = 0;
};

}  // namespace game
