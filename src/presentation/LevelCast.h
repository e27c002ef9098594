#pragma once
// The program's level cast (ILevelCast): the character, camera rig, HUD and sound hub classes the
// run and the rider reach only through the interface. It sets itself as ILevelCast::current when
// the program starts.
#include "run/ILevelCast.h"

namespace game {

class LevelCast : public ILevelCast {
public:
    void Assemble(Game& game) override;
    void SetSteeringSpeed(Game& game) override;
    CameraManager* Camera(const Game& game) const override;
    void ShakeCamera(const Game& game, float strength) override;
    void SetCameraTarget(const Game& game, engine::Transform* target) override;
    void HideMainMenu(const Game& game) override;
    void RedressCharacters() override;
    void WriteTrace(engine::TraceFields& line, const Game& game) const override;
    IRunSound* Sound() const override;
};

}  // namespace game
