#pragma once
// The level's cast as the run sees it: the rider, the camera rig, the HUD and the sound hub, whose
// classes live in the folders above the run. The presentation folder implements it once for the
// program (LevelCast) and sets `current` as the program starts; the run and the rider reach those
// parts only through it. Without an implementation the run goes on with no cast at all.
namespace engine {
class TraceFields;
class Transform;
}

namespace game {

class CameraManager;
class Game;
class IRunSound;

class ILevelCast {
public:
    virtual ~ILevelCast() = default;

    // Finds the scene's character and HUD or copies them from the game's templates, copies the
    // camera rig, and copies the audio manager unless one is set already.
    virtual void Assemble(Game& game) = 0;
    // Gives the rider this frame's steering speed from the level's speed.
    virtual void SetSteeringSpeed(Game& game) = 0;
    virtual CameraManager* Camera(const Game& game) const = 0;
    virtual void ShakeCamera(const Game& game, float strength) = 0;
    virtual void SetCameraTarget(const Game& game, engine::Transform* target) = 0;
    virtual void HideMainMenu(const Game& game) = 0;
    // Every costumed character in the loaded scenes puts on the stored costume again.
    virtual void RedressCharacters() = 0;
    // The trace's "player" and "panels" keys, in that order.
    virtual void WriteTrace(engine::TraceFields& line, const Game& game) const = 0;
    // The surviving sound hub; null before it wakes or after it is gone.
    virtual IRunSound* Sound() const = 0;

    static inline ILevelCast* current = nullptr;
};

}  // namespace game
