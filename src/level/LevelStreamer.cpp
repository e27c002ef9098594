/*
 * Start switches off the far segments and scenery and queues them by z; Update walks that queue
 * with an index that only moves forward, so each piece is woken at most once.
 */
#include "level/LevelStreamer.h"

#include <algorithm>

#include "character/CharacterMaster.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "level/LevelSegment.h"
#include "run/Game.h"

namespace game {

using namespace engine;

void LevelStreamer::Describe(Schema<LevelStreamer>& s) { s.Field("_activeAhead", &LevelStreamer::_activeAhead); }
REGISTER_BEHAVIOUR(LevelStreamer);

float LevelStreamer::RiderZ() const {
    const Game* game = Game::instance.Get();
    return game && game->_player ? game->_player->transform()->position().z : 0.0f;
}

void LevelStreamer::Start() {
    const int scenery = LayerMask::NameToLayer("Scenery");
    std::vector<GameObject*> far;
    const float limit = RiderZ() + _activeAhead;
    for (int i = 0; i < transform()->childCount(); ++i) {
        GameObject* child = transform()->GetChild(i)->gameObject();
        // Children that are already inactive are not queued, so Update will not switch on
        // something the level keeps off.
        if (!child->activeSelf() || (!child->GetComponent<LevelSegment>() && child->layer != scenery)) continue;
        if (child->transform()->position().z > limit) far.push_back(child);
    }
    // Update stops at the first piece beyond the limit, which is right only while the queue is in
    // rising z order.
    std::sort(far.begin(), far.end(), [](GameObject* a, GameObject* b) { return a->transform()->position().z < b->transform()->position().z; });
    _waiting.clear();
    for (GameObject* go : far) {
        go->SetActive(false);
        _waiting.emplace_back(go);
    }
    _next = 0;
}

void LevelStreamer::Update() {
    const float limit = RiderZ() + _activeAhead;
    while (_next < _waiting.size()) {
        GameObject* go = _waiting[_next].Get();
        // With 140 units ahead, a piece at z 150 wakes when the rider reaches z 10. An empty
        // reference is stepped over, so it cannot block those behind it.
        if (go && go->transform()->position().z > limit) break;
        if (go) go->SetActive(true);
        ++_next;
    }
}

}  // namespace game
