#include "tricks/TrickRamp.h"

#include "character/CharacterMaster.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "presentation/UserInterfaceManager.h"
#include "run/Game.h"
#include "tricks/CharacterTrick.h"

namespace game {

using namespace engine;

void TrickRamp::Describe(Schema<TrickRamp>& s) {
    s.Base<Interactable>();
    s.Field("_hasTrick", &TrickRamp::_hasTrick);
    s.Field("launchForce", &TrickRamp::launchForce);
    s.Field("antiGravityTime", &TrickRamp::antiGravityTime);
    s.Field("specificTrick", &TrickRamp::specificTrick);
    s.Field("landingTime", &TrickRamp::landingTime);
    s.Field("_arrowPosition", &TrickRamp::_arrowPosition);
}
REGISTER_BEHAVIOUR(TrickRamp);

void TrickRamp::OnEnable() {
    _isInteracted = false;
    master.Reset();
}

void TrickRamp::Interacted() {
    Interactable::Interacted();
    CharacterMaster* player = master.Get();
    if (_hasTrick && player)
        if (CharacterTrick* trick = CharacterTrick::Of(player)) trick->EnterTrickMode(*this);
    if (Game* game = Game::instance.Get())
        if (UserInterfaceManager* hud = game->_userInterfaceManager.Get()) hud->HideTrickArrow();
    // Spent from here on (the arrow no longer follows it); the controller copied what it needs. The
    // behaviour stays so that the level's pool can hand the ramp out again as a fresh one.
}

void TrickRamp::Update() {
    if (_isInteracted) return;
    if (!_arrowPosition) {
        _arrowPosition = gameObject();
        return;
    }
    const Game* game = Game::instance.Get();
    const CharacterMaster* player = game ? game->_player.Get() : nullptr;
    if (!player) return;
    const vec3 p = player->transform()->position(), a = _arrowPosition->transform()->position();
    if (math::Length(vec2(p.x - a.x, p.y - a.y)) < 10.0f)
        if (UserInterfaceManager* hud = game->_userInterfaceManager.Get()) hud->MoveTrickArrow(a);
}

}  // namespace game
