/*
 * Compares z positions each frame and switches the object off once it lies more than _zDistance
 * behind the player. With the player at z 100 and a distance of 20, it goes below z 80; without a
 * player it stays.
 */
#include "level/ZKiller.h"

#include "character/CharacterMaster.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "run/Game.h"

namespace game {

using namespace engine;

void ZKiller::Describe(Schema<ZKiller>& s) { s.Field("_zDistance", &ZKiller::_zDistance); }
REGISTER_BEHAVIOUR(ZKiller);

void ZKiller::Start() {
    if (!_game) {
        _game = Game::instance;
        if (_game) _player = _game->_player;
    }
}

void ZKiller::Update() {
    if (!_player) return;
    if (transform()->position().z < _player->transform()->position().z - _zDistance) gameObject()->SetActive(false);
}

void ZKiller::OnObjectSpawn() {
    if (!gameObject()->activeInHierarchy()) gameObject()->SetActive(true);
}

}  // namespace game
