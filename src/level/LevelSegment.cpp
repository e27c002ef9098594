/*
 * Manages one track piece through its cycle of use. Awake gathers the pickups once, Update
 * switches the piece off behind the player, and OnObjectSpawn re-arms the spent pickups from the
 * gathered list when the piece is used again.
 */
#include "level/LevelSegment.h"

#include "character/CharacterMaster.h"
#include "character/Interactable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "run/Game.h"

// These numbers repeat the enum values in the header and must change with them.
DESCRIBE_ENUM(game::EntryType, {"LEFT", 0}, {"MIDDLE", 1}, {"RIGHT", 2}, {"LEFTRIGHT", 3}, {"RAMP", 4}, {"EMPTY", 5});
DESCRIBE_ENUM(game::ExitType, {"LEFT", 0}, {"MIDDLE", 1}, {"RIGHT", 2}, {"LEFTRIGHT", 3}, {"RAMP", 4}, {"EMPTY", 5});

namespace game {

using namespace engine;

void LevelSegment::Describe(Schema<LevelSegment>& s) {
    s.Field("entryType", &LevelSegment::entryType);
    s.Field("exitType", &LevelSegment::exitType);
}
REGISTER_BEHAVIOUR(LevelSegment);

void LevelSegment::Awake() {
    collectables.clear();
    for (Transform* child : transform()->children()) {
        // Only direct children with exactly this name are searched, and only one level below them.
        if (child->gameObject()->name != "Collectables") continue;
        for (Transform* pickup : child->children())
            for (auto* interactable : pickup->gameObject()->GetComponents<Interactable>())
                if (interactable->isCollectable()) {
                    collectables.emplace_back(interactable);
                    // One entry per pickup object, even if it carries several collectable
                    // components.
                    break;
                }
    }
}

void LevelSegment::Start() {
    if (!_game) {
        _game = Game::instance;
        if (_game) _player = _game->_player;
    }
}

void LevelSegment::Update() {
    if (!_player) return;
    // With the player at z 120, a segment goes once its z is below 100.
    if (transform()->position().z < _player->transform()->position().z - kBehindDistance) gameObject()->SetActive(false);
}

void LevelSegment::OnObjectSpawn() {
    for (const auto& entry : collectables) {
        // Pickups that destroyed themselves stay gone.
        if (!entry || entry->IsDestroyRequested()) continue;
        if (entry->isSpent()) entry->Reset();
    }
}

}  // namespace game
