#include "autopilot/TrickPlayer.h"

#include <climits>
#include <cstdlib>

#include "character/CharacterMaster.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "run/Game.h"
#include "tricks/ButtonMashingTrick.h"
#include "tricks/CharacterTrick.h"
#include "tricks/LandingTrick.h"
#include "tricks/OrderedButtons.h"
#include "tricks/RhythmButtons.h"
#include "tricks/SwipeButtons.h"

namespace autopilot {

using namespace engine;

namespace {

std::optional<Rect> ScreenRect(const GameObject* go) {
    if (!go || !go->activeInHierarchy()) return std::nullopt;
    const auto* rt = dynamic_cast<const RectTransform*>(go->transform());
    if (!rt) return std::nullopt;
    return rt->worldRect();
}

vec2 Centre(const Rect& r) { return vec2(r.x + 0.5f * r.width, r.y + 0.5f * r.height); }

// The number a button's label shows, or -1 while it shows none.
int ShownNumber(const Button* button) {
    const Text* label = button ? button->gameObject()->GetComponentInChildren<Text>() : nullptr;
    if (!label || label->text.empty()) return -1;
    char* end = nullptr;
    const long n = std::strtol(label->text.c_str(), &end, 10);
    return end && *end == '\0' ? static_cast<int>(n) : -1;
}

}  // namespace

bool TrickPlayer::Step(long frame, Finger& finger) {
    const game::Game* g = game::Game::instance.Get();
    const game::CharacterMaster* player = g ? g->_player.Get() : nullptr;
    const game::CharacterTrick* trick = game::CharacterTrick::Of(player);
    game::TrickSegment* segment = trick ? trick->CurrentSegment() : nullptr;
    if (!segment || !segment->isActiveAndEnabled() || !segment->_trickSegmentVisuals || !segment->_trickSegmentVisuals->activeInHierarchy())
        return false;
    if (segment->typeInfo()) _lastSegment = segment->typeInfo()->name;
    if (finger.busy() || frame < _nextAction) return true;
    if (finger.down()) {
        finger.Lift();
        return true;
    }
    // The fall at the end of a full flight is not invincible and may end on a tree top; a flight
    // ended with the finish button as soon as it shows lands at once (the probe reaches the snow).
    // A ramp that asks for a landing trick is flown to its end, where the landing trick is.
    if (!_badPlay && !trick->AsksForLandingTrick() && segment->_finishButton)
        if (const auto at = ScreenRect(segment->_finishButton->gameObject())) {
            finger.Tap(Centre(*at));
            Act(frame, 10);
            return true;
        }
    // The derived landing trick first: it is a button-mashing trick too.
    if (dynamic_cast<game::LandingTrick*>(segment)) PlayLanding(*segment, finger, frame);
    else if (dynamic_cast<game::ButtonMashingTrick*>(segment)) PlayMashing(*segment, finger, frame);
    else if (dynamic_cast<game::OrderedButtons*>(segment)) PlayOrdered(*segment, finger, frame);
    else if (dynamic_cast<game::RhythmButtons*>(segment)) PlayRhythm(*segment, finger, frame);
    else if (dynamic_cast<game::SwipeButtons*>(segment)) PlaySwipe(*segment, finger, frame);
    return true;
}

void TrickPlayer::Act(long frame, long wait) {
    ++_actions;
    _nextAction = frame + wait;
}

bool TrickPlayer::PlayMashing(game::TrickSegment& segment, Finger& finger, long frame) {
    if (_badPlay) return false;
    const auto at = ScreenRect(segment._currentTrickButton.Get());
    if (!at) return false;
    finger.Tap(Centre(*at));
    Act(frame, 4);
    return true;
}

bool TrickPlayer::PlayLanding(game::TrickSegment& segment, Finger& finger, long frame) {
    auto& landing = static_cast<game::LandingTrick&>(segment);
    if (_badPlay || landing.landed()) return false;
    const auto at = ScreenRect(segment._currentTrickButton.Get());
    if (!at) return false;
    finger.Tap(Centre(*at));
    Act(frame, 12);
    return true;
}

bool TrickPlayer::PlayOrdered(game::TrickSegment& segment, Finger& finger, long frame) {
    auto& ordered = static_cast<game::OrderedButtons&>(segment);
    // A player reads the numbers once they have all settled.
    if (static_cast<int>(ordered._numbersInUse.size()) < ordered._numberOfButtons) return false;
    const Button* pick = nullptr;
    int pickNumber = _badPlay ? -1 : INT_MAX;
    for (const auto& button : ordered._trickButtons) {
        if (!button || !button->gameObject()->activeInHierarchy()) continue;
        const int n = ShownNumber(button.Get());
        if (n < 0) continue;
        if (_badPlay ? n > pickNumber : n < pickNumber) {
            pick = button.Get();
            pickNumber = n;
        }
    }
    const auto at = pick ? ScreenRect(pick->gameObject()) : std::nullopt;
    if (!at) return false;
    finger.Tap(Centre(*at));
    Act(frame, 8);
    return true;
}

bool TrickPlayer::PlayRhythm(game::TrickSegment& segment, Finger& finger, long frame) {
    auto& rhythm = static_cast<game::RhythmButtons&>(segment);
    const auto at = ScreenRect(segment._currentTrickButton.Get());
    const auto marker = rhythm._centerPoint ? ScreenRect(rhythm._centerPoint->gameObject()) : std::nullopt;
    if (!at || !marker) return false;
    const float distance = math::Length(Centre(*at) - Centre(*marker));
    // In the marker: well inside the overlap, allowing for the frame between press and release.
    const bool inMarker = distance < 0.25f * marker->width;
    const bool farOff = distance > 1.5f * marker->width;
    if (_badPlay ? !farOff : !inMarker) return false;
    finger.Tap(Centre(*at));
    Act(frame, 20);
    return true;
}

bool TrickPlayer::PlaySwipe(game::TrickSegment& segment, Finger& finger, long frame) {
    int shown = -1;
    for (std::size_t i = 0; i < segment._trickButtons.size(); ++i)
        if (segment._trickButtons[i] && segment._trickButtons[i]->gameObject() == segment._currentTrickButton.Get() &&
            segment._currentTrickButton->activeInHierarchy())
            shown = static_cast<int>(i);
    if (shown < 0) return false;
    // Index 0 left, 1 right, 2 down, 3 up; played badly, the opposite way.
    static const vec2 kDirections[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const int direction = _badPlay ? (shown ^ 1) : shown;
    const float length = 0.15f * float(Screen::height());
    const vec2 from(0.5f * float(Screen::width()), 0.35f * float(Screen::height()));
    finger.Swipe(from, kDirections[direction] * length);
    Act(frame, 30);
    return true;
}

}  // namespace autopilot
