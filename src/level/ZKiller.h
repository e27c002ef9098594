#pragma once
// Takes its object out of play once the player has passed it by _zDistance, so that a pooled piece
// waits for its next spawn; the pool's spawn brings it back.
#include "engine/core/Behaviour.h"
#include "level/IPooledObject.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class Game;
class CharacterMaster;

class ZKiller : public engine::Behaviour, public IPooledObject {
public:
    static void Describe(engine::Schema<ZKiller>& s);

    engine::Ref<Game> _game;
    engine::Ref<CharacterMaster> _player;
    float _zDistance = 0.0f;

    void OnObjectSpawn() override;

    void Start() override;
    void Update() override;
};

}  // namespace game
