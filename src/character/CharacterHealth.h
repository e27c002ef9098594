#pragma once
// What a hit does to the character: a surviving hit shakes the camera and makes the character
// invincible for a second (its meshes turn transparent); the last hit runs the death sequence,
// which stops the level, throws the detached model away as a free physics body, points the camera
// at it and ends the run.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {
template <typename T> struct Schema;
class Material;
class SkinnedMeshRenderer;
}

namespace game {

class CharacterMaster;

class CharacterHealth : public engine::Behaviour {
public:
    static void Describe(engine::Schema<CharacterHealth>& s);

    // The scene's slope generator (an ISlopeGenerator), when there is one.
    engine::Ref<engine::Component> _levelGenerator;
    engine::Ref<CharacterMaster> _master;
    float invincibilityTime = 4.0f;
    std::vector<engine::Ref<engine::SkinnedMeshRenderer>> _renderers;
    engine::Ref<engine::GameObject> _model;
    std::shared_ptr<engine::Material> _normalMat;
    std::shared_ptr<engine::Material> _transparentMat;
    // Shared by every running invincibility period.
    float _currentInvincibilityTime = 0.0f;
    int _currentHitsRemaining = 0;
    int _maxHits = 1;
    // Fixed, not editor settings: forwards and up for a trip, backwards and up for a knock-back.
    const engine::vec3 _trippedForce{0.0f, 20.0f, 150.0f};
    const engine::vec3 _knockbackForce{0.0f, 30.0f, -90.0f};

    bool IsInvincible() const { return _isInvincible; }

    void Hurt(bool isTripped);
    void Death(bool isTripped);
    void SetInvincible(float timeToBeInvincible);
    void RemoveInvincibility() { _currentInvincibilityTime = invincibilityTime; }
    void SetRenderersMaterial(const std::shared_ptr<engine::Material>& newMaterial);
    // One invincibility period; the trick landing starts it itself after setting invincibilityTime.
    engine::Routine Invincible();

    void Awake() override;
    void Start() override;

private:
    bool _isInvincible = false;
    void ShakeCamera(float strength);
};

}  // namespace game
