/*
 * Carries a character through a trick: launch from a ramp, a weightless flight with a mini-game
 * segment, then either a fall or a slow-motion landing segment. Routines move the phases on, the
 * ground probe in FixedUpdate finds good landings, and Update finds failed ones and closes the
 * trick when the level ends. _phase, _isLanding, _resolved, _inLandingPhase and _countingDown
 * decide which of them may act. A segment's score is banked when the flight ends and paid on a
 * successful landing. A path that leaves trick mode has to put time scale, gravity, camera and HUD
 * back.
 */
#include "tricks/CharacterTrick.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "character/CharacterHealth.h"
#include "character/CharacterMaster.h"
#include "character/CharacterMotor.h"
#include "character/EntityAnimator.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/TraceFields.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "pickups/SpeedPowerup.h"
#include "presentation/AudioManager.h"
#include "presentation/CameraManager.h"
#include "presentation/UserInterfaceManager.h"
#include "run/Game.h"
#include "tricks/TrickBackground.h"
#include "tricks/TrickRamp.h"
#include "tricks/TrickSegment.h"

DESCRIBE_ENUM(game::TrickPhase, {"None", 0}, {"Launch", 1}, {"AntiGravity", 2}, {"Landing", 3}, {"Fall", 4});

namespace game {

namespace {
// A trick's log lines are put together on the stack: a frame that starts or lands a trick takes
// nothing from the heap for them.
template <typename... Args>
void LogLine(const char* format, Args... args) {
    char line[160];
    // snprintf returns the length the whole line would have had, so a line of 200 characters is
    // logged as the 159 that fit. A negative result is an error and logs nothing.
    const int n = std::snprintf(line, sizeof line, format, args...);
    if (n > 0) engine::Log::Info(std::string_view(line, std::min(static_cast<std::size_t>(n), sizeof line - 1)));
}
}  // namespace

using namespace engine;

namespace {

const char* PhaseName(TrickPhase phase) {
    switch (phase) {
        case TrickPhase::None: return "None";
        case TrickPhase::Launch: return "Launch";
        case TrickPhase::AntiGravity: return "AntiGravity";
        case TrickPhase::Landing: return "Landing";
        case TrickPhase::Fall: return "Fall";
    }
    // Reached only by a value outside the enum.
    return "None";
}

void InstallTrickTrace() {
    // Each character's Start comes here, but the writer must be added only once per process.
    static bool installed = false;
    if (installed) return;
    installed = true;
    TraceFields::AddWriter("trick", [](TraceFields& line) {
        // The character is looked up on each call and not captured, so the writer never holds a
        // pointer to one that is gone. Without a trick component the line gets no "trick" group.
        const Game* game = Game::instance.Get();
        const CharacterTrick* trick = CharacterTrick::Of(game ? game->_player.Get() : nullptr);
        if (!trick) return;
        const TrickSegment* segment = trick->CurrentSegment();
        TraceFields t = line.Group("trick");
        t.Set("phase", PhaseName(trick->Phase()));
        if (segment && segment->isActiveAndEnabled() && segment->typeInfo()) t.Set("segment", segment->typeInfo()->name);
        else t.SetNull("segment");
        t.Set("segmentScore", segment ? segment->totalScoreEarned : 0);
        t.Set("banked", trick->bankedTrickScore);
        t.Set("paid", trick->totalPaid);
        t.Set("tricks", trick->tricksStarted);
        t.Set("landed", trick->landingsSucceeded);
        t.Set("failed", trick->landingsFailed);
        t.Set("gravity", Physics::gravity().y);
    });
}

}  // namespace

void CharacterTrick::Describe(Schema<CharacterTrick>& s) {
    s.Field("_normalStateTimeBuffer", &CharacterTrick::_normalStateTimeBuffer);
    s.Field("_trickSegmentData", &CharacterTrick::_trickSegmentData);
    s.Field("_antiGravityTime", &CharacterTrick::_antiGravityTime);
    s.Field("_landingTrick", &CharacterTrick::_landingTrick);
    s.Field("_distToGround", &CharacterTrick::_distToGround);
    s.Field("_maxDistToGround", &CharacterTrick::_maxDistToGround);
    s.Field("_skybox", &CharacterTrick::_skybox);
    s.Field("_trickBackground", &CharacterTrick::_trickBackground);
    s.Method("OnLandSuccess", &CharacterTrick::OnLandSuccess);
    s.Method("OnLandFail", &CharacterTrick::OnLandFail);
    s.Method("OnLanded", &CharacterTrick::OnLanded);
    s.Method("OnAntiGravityEnded", &CharacterTrick::OnAntiGravityEnded);
}
REGISTER_BEHAVIOUR(CharacterTrick);

int CharacterTrick::_groundLayer() { return LayerMask::GetMask({"Ground"}); }

// The landing segment stands in for the flight's segment while the landing phase lasts. Callers
// must expect null: the index may lie outside the list, and an entry may have no segment.
TrickSegment* CharacterTrick::CurrentSegment() const {
    if (_inLandingPhase) return LandingSegment();
    if (_currentTrickSegmentID < 0 || _currentTrickSegmentID >= static_cast<int>(_trickSegmentData.size())) return nullptr;
    return _trickSegmentData[static_cast<std::size_t>(_currentTrickSegmentID)].trickSegment.Get();
}

TrickSegment* CharacterTrick::LandingSegment() const { return _landingTrick.trickSegment.Get(); }

// Also gives null when the master's trick is of another class.
CharacterTrick* CharacterTrick::Of(const CharacterMaster* master) {
    return master ? dynamic_cast<CharacterTrick*>(master->Trick()) : nullptr;
}

void CharacterTrick::Awake() {
    // Makes this component reachable through Of.
    if (auto* master = GetComponent<CharacterMaster>()) master->SetTrick(this);
}

void CharacterTrick::Start() {
    InstallTrickTrace();
    _master = GetComponent<CharacterMaster>();
    if (!_master) Log::Error("CharacterTrick on \"" + gameObject()->name + "\": no CharacterMaster on the same object; tricks cannot start.");
    if (_master) _motor = _master->Motor();
    _stateChangeDelay = Timer(_normalStateTimeBuffer, 0.0f, 0.0f);
    // Kept because an early finish lengthens the probe for one fall; OnLanded then restores this
    // value.
    _baseDistanceToGround = _distToGround;
    // The probe stays off until the first trick: the delay advances only in trick mode.
    for (TrickSegmentData& entry : _trickSegmentData) entry.OnCreate();
    if (_landingTrick._trickSegmentTemplate) _landingTrick.OnCreate();
    // Until this is set OnDisable does nothing, as no segment has been created that it could
    // close.
    _created = true;
}

// ---- entering trick mode ----

void CharacterTrick::EnterTrickMode(const TrickRamp& trickRamp) {
    if (!_master || !_master->CheckState(CharacterState::Normal)) return;
    // A trick already under way (its launch wait) keeps its course.
    if (_phase == TrickPhase::Launch) return;
    // The ramp's values are copied, so the waiting routine does not depend on the ramp object. The
    // countdown later reads landingTime from this record to choose between fall and landing
    // segment.
    _ramp = RampRecord{trickRamp.launchForce, trickRamp.antiGravityTime, trickRamp.specificTrick, trickRamp.landingTime};
    Animate("TrickJump");
    if (CharacterHealth* health = _master->Health()) health->RemoveInvincibility();
    if (auto* speed = dynamic_cast<SpeedPowerup*>(_master->CurrentPowerUp())) speed->OnPowerUpEnd();
    // Restarts the arming delay, so the ground the character is just leaving does not count as a
    // landing.
    _stateChangeDelay.ResetTimer();
    const vec3 up = transform()->up();
    // The launch follows the character's own up axis: with up (0.6, 0.8) and a force of 20 the
    // jump is (12, 16).
    if (_motor) _motor->JumpPad(vec2(up.x * _ramp.launchForce, up.y * _ramp.launchForce));
    _phase = TrickPhase::Launch;
    StartRoutine(BeginTrickMode(_ramp));
}

// The character stays in state Normal for the first half second, so during that time only _phase
// shows that a trick is under way. If the level ends meanwhile, CloseForLevelEnd stops this
// routine and the flight never begins.
Routine CharacterTrick::BeginTrickMode(RampRecord ramp) {
    co_await Wait::Seconds(0.5);
    if (!_master) co_return;
    // Every trick is resolved afresh: the probe must be armed for this trick's fall.
    _isLanding = false;
    _resolved = false;
    _master->UpdateState(CharacterState::Trick);
    SwitchCamera();
    if (_skybox) _skybox->SetActive(true);
    // The ramp's time replaces the component's own setting, and OnAntiGravityEnded needs the same
    // value for its probe distance.
    _antiGravityTime = ramp.antiGravityTime;
    _phase = TrickPhase::AntiGravity;
    ++tricksStarted;
    LogLine("Trick: trick mode begins (%d)", tricksStarted);
    if (ramp.specificTrick != TrickTypes::Random) {
        // Trick numbers are one ahead of the list. With three entries, number 3 plays index 2,
        // while number 4 gives index 3 and is refused; the countdown below runs in either case.
        const int index = static_cast<int>(ramp.specificTrick) - 1;
        if (index >= 0 && index < static_cast<int>(_trickSegmentData.size())) {
            // Stored as the previous trick too, so that a random choice on the next ramp does not
            // repeat it.
            _previousTrickID = _currentTrickSegmentID = index;
            StartSegment(_trickSegmentData[static_cast<std::size_t>(index)]);
        } else {
            Log::Warning("Trick: the ramp asks for trick " + std::to_string(static_cast<int>(ramp.specificTrick)) +
                         ", which this character does not have; no mini-game is shown.");
        }
    } else if (!_trickSegmentData.empty()) {
        StartRoutine(ChooseTrickSegment());
    }
    StartRoutine(AntiGravityCountDown());
    AnimateBool("TrickMode", true);
}

// Draws one index per frame until it differs from the previous trick: after trick 1, the draws 1,
// 1, 2 take three frames and play 2. The candidate already sits in _currentTrickSegmentID during
// the wait, so CurrentSegment can return a segment that has not started.
Routine CharacterTrick::ChooseTrickSegment() {
    const int count = static_cast<int>(_trickSegmentData.size());
    while (true) {
        _currentTrickSegmentID = Random::Range(0, count);
        co_await Wait::NextFrame();
        if (_currentTrickSegmentID != _previousTrickID) break;
    }
    _previousTrickID = _currentTrickSegmentID;
    StartSegment(_trickSegmentData[static_cast<std::size_t>(_currentTrickSegmentID)]);
}

void CharacterTrick::StartSegment(TrickSegmentData& entry) {
    // An entry without an instance or a segment is passed over, and the flight goes on without a
    // mini-game.
    if (!entry._instance || !entry.trickSegment) return;
    entry._instance->SetActive(true);
    entry.trickSegment->OnTrickSegmentStart(_master.Get());
    LogLine("Trick: playing %s", entry.trickSegment->typeInfo() ? entry.trickSegment->typeInfo()->name.c_str() : "a trick segment");
}

Routine CharacterTrick::AntiGravityCountDown() {
    if (_motor) {
        // Both are needed to hold the character in the air: without gravity it would still keep
        // the speed of the launch.
        if (Rigidbody* body = _motor->Body()) body->SetVelocity(vec3(0.0f));
        _motor->SetGravity(0.0f);
    }
    _currentAntiGravityTime = 0.0f;
    _countingDown = true;
    bool isFinishButtonShown = false;
    while (_currentAntiGravityTime < _antiGravityTime) {
        // The button is offered once, from the middle of the flight: with 6 seconds, on the first
        // pass at 3 or later.
        if (_currentAntiGravityTime >= 0.5f * _antiGravityTime && !isFinishButtonShown) {
            if (TrickSegment* segment = CurrentSegment()) segment->ShowFinishButton();
            isFinishButtonShown = true;
        }
        co_await Wait::NextFrame();
        // Real seconds: they stand still while the game is paused.
        _currentAntiGravityTime += Time::realDeltaTime;
    }
    _countingDown = false;
    // A ramp that asks for a landing trick lands through it, unless the trick already ended in a
    // failed landing.
    if (_ramp.landingTime > 0.0f && _master && _master->CheckState(CharacterState::Trick) && LandingSegment()) {
        // The handle is kept so that OnLanded can stop the slow motion before its time is up.
        _landingRoutine = StartRoutine(BeginLanding(_ramp.landingTime));
        co_return;
    }
    // False means that the flight used up its time, so the probe keeps its present length.
    OnAntiGravityEnded(false);
}

// ---- leaving the anti-gravity phase ----

void CharacterTrick::OnAntiGravityEnded(bool isFinish) {
    // Ends the flight, either from the countdown with false or as an early finish with true. In
    // the landing phase the flight's segment has already been ended, so no segment is looked up
    // and the banked score becomes 0.
    antiGravityEnded = true;
    TrickSegment* segment = _inLandingPhase ? nullptr : CurrentSegment();
    // Read before the segment is ended, so that nothing done by its ending can change the amount.
    const int score = segment ? segment->totalScoreEarned : 0;
    if (segment && segment->gameObject()->activeSelf()) segment->OnTrickSegmentEnd();
    bankedTrickScore = score;
    SetTimeScale(1.0f);
    // Stops the countdown when the call comes from elsewhere. When the countdown itself calls, it
    // has no steps left after this method.
    StopAllRoutines();
    _inLandingPhase = false;
    _countingDown = false;
    // A trick that already ended in a failed landing during its flight has nothing left to fall for.
    const bool resolved = _phase == TrickPhase::None || _resolved;
    // An open trick gets a strong pull to the ground, which OnLanded later takes off again. One
    // that is already resolved goes straight back to normal gravity.
    if (_motor) {
        if (resolved) _motor->ResetGravity();
        else _motor->SetGravity(-100.0f);
    }
    // Leaving state Trick before the ground is reached is what allows a good landing: Update fails
    // a grounded character only in that state, so the fall is left to the probe.
    if (_master) _master->UpdateState(CharacterState::Normal);
    SwitchCamera();
    SetHudActive(true);
    if (_trickBackground) _trickBackground->FadeOut();
    // An early finish lengthens the probe by the share of time saved. With a base of 2 and 3 of 6
    // seconds used it becomes 2 * (6 / 3) = 4, limited by _maxDistToGround. A finish at time 0
    // takes the limit directly, since the division would have no divisor.
    if (isFinish && _currentAntiGravityTime > 0.0f)
        _distToGround = math::Clamp(_baseDistanceToGround * (_antiGravityTime / _currentAntiGravityTime), _baseDistanceToGround, _maxDistToGround);
    else if (isFinish)
        _distToGround = _maxDistToGround;
    _phase = resolved ? TrickPhase::None : TrickPhase::Fall;
    LogLine("Trick: flight over, %d banked", bankedTrickScore);
}

// Banks the flight's score, then plays the landing segment in slow motion. _isLanding turns the
// probe off and the state stays Trick, so touching the ground in this phase counts as a failed
// landing in Update.
Routine CharacterTrick::BeginLanding(float timeLeft) {
    antiGravityEnded = true;
    // Has to come before _inLandingPhase is set, because from then on CurrentSegment returns the
    // landing segment.
    if (TrickSegment* segment = CurrentSegment()) {
        bankedTrickScore = segment->totalScoreEarned;
        if (segment->gameObject()->activeSelf()) segment->OnTrickSegmentEnd();
    }
    if (_motor) _motor->SetGravity(-1.0f);
    _isLanding = true;
    _inLandingPhase = true;
    _phase = TrickPhase::Landing;
    if (_landingTrick._instance) _landingTrick._instance->SetActive(true);
    if (TrickSegment* landing = LandingSegment()) landing->OnTrickSegmentStart(_master.Get());
    LogLine("Trick: landing phase, %d banked", bankedTrickScore);
    float elapsed = 0.0f;
    while (elapsed < timeLeft) {
        // Set anew each frame, because a pause takes over the time scale and a single call would
        // not bring the slow motion back afterwards.
        SetTimeScale(0.1f);
        co_await Wait::NextFrame();
        // Counted in real seconds; scaled time would stretch the phase about tenfold.
        elapsed += Time::realDeltaTime;
    }
    SetTimeScale(1.0f);
    if (_motor) _motor->ResetGravity();
}

// ---- landing ----

void CharacterTrick::FixedUpdate() {
    // Once a trick has ended in a failed landing, nothing more is resolved until the next one.
    if (!_stateChangeDelay.IsFinished() || _isLanding || _resolved) return;
    GroundProbe();
}

// Looks straight down as far as _distToGround, in the ground layer only. Triggers are passed over,
// so only solid ground counts as a landing.
void CharacterTrick::GroundProbe() {
    Physics::RaycastAll(transform()->position(), vec3(0, -1, 0), _groundHits, _distToGround, _groundLayer());
    for (const RaycastHit& hit : _groundHits) {
        if (!hit.collider) continue;
        const Collider* collider = hit.collider->gameObject()->GetComponent<Collider>();
        if (collider && !collider->isTrigger) {
            OnLandSuccess();
            // One landing per probe: two ground colliders within reach must not pay the score
            // twice.
            return;
        }
    }
}

void CharacterTrick::Update() {
    if (Game::isGameOver || Game::isWin) {
        CloseForLevelEnd();
        return;
    }
    KeepPausePanelReachable();
    if (!_master || !_master->CheckState(CharacterState::Trick)) {
        // The landing methods do not clear this animation flag; it goes off here, on the next
        // frame spent in another state.
        AnimateBool("TrickMode", false);
        // A flight shorter than the arming delay must still be landed by the probe.
        if (_phase == TrickPhase::Fall) _stateChangeDelay.UpdateTimer(Time::deltaTime);
        return;
    }
    _stateChangeDelay.UpdateTimer(Time::deltaTime);
    // Still in state Trick and on the ground means that the character came down before its flight
    // or landing phase was over. The delay keeps the launch itself from counting.
    if (_motor && _motor->IsGrounded() && _stateChangeDelay.IsFinished()) {
        if (AudioManager* audio = AudioManager::instance.Get()) audio->LandSFX();
        OnLandFail();
    }
}

// Pays what was banked at the end of the flight. _isLanding stays set until the next trick begins,
// which together with _resolved keeps the probe from paying again.
void CharacterTrick::OnLandSuccess() {
    _isLanding = true;
    Animate("TrickSuccess");
    if (AudioManager* audio = AudioManager::instance.Get()) audio->PlaySFX("Celebration");
    Game::UpdateScore(static_cast<float>(bankedTrickScore));
    totalPaid += bankedTrickScore;
    ++landingsSucceeded;
    LogLine("Trick: landed, %d paid", bankedTrickScore);
    OnLanded();
}

void CharacterTrick::OnLandFail() {
    if (TrickSegment* landing = LandingSegment())
        if (landing->gameObject()->activeSelf()) landing->OnTrickSegmentEnd();
    // After a failure in flight the countdown still banks the segment's score at its end, but
    // _resolved keeps the probe from paying it.
    bankedTrickScore = 0;
    Animate("FailTrick");
    if (Game* game = Game::instance.Get())
        if (CameraManager* cam = game->CamManager()) cam->SetCameraShake(20.0f);
    ++landingsFailed;
    Log::Info("Trick: failed landing");
    // Comes before the damage, so the character is already back in state Normal when Hurt runs.
    OnLanded();
    if (_master)
        if (CharacterHealth* health = _master->Health()) health->Hurt(true);
}

// The common end of good and failed landings. It undoes what the trick changed and marks it as
// resolved, which keeps the probe off until BeginTrickMode clears the mark.
void CharacterTrick::OnLanded() {
    SetTimeScale(1.0f);
    if (Game* game = Game::instance.Get()) game->ResetLevelSpeed();
    if (_master) _master->UpdateState(CharacterState::Normal);
    SwitchCamera();
    SetHudActive(true);
    if (_master)
        if (CharacterHealth* health = _master->Health()) {
            health->invincibilityTime = 2.0f;
            // Started on the health component, so that the StopAllRoutines calls in this class do
            // not cut the invincibility short.
            health->StartRoutine(health->Invincible());
        }
    _distToGround = _baseDistanceToGround;
    if (_motor) _motor->ResetGravity();
    // The landing phase ends with its landing: its slow motion must not come back.
    if (_inLandingPhase) {
        if (_landingRoutine) StopRoutine(_landingRoutine);
        _landingRoutine = {};
        _inLandingPhase = false;
        if (_trickBackground) _trickBackground->FadeOut();
    }
    // A failed landing during the flight leaves the countdown running: it banks and ends later.
    _resolved = true;
    // While the countdown runs the phase is left to OnAntiGravityEnded, which sees _resolved and
    // sets None where it would otherwise set Fall.
    if (!_countingDown) _phase = TrickPhase::None;
}

// ---- the level around trick mode ----

void CharacterTrick::KeepPausePanelReachable() {
    // A segment hides the HUD while it plays, and the pause panel lives in the HUD: a pause in
    // trick mode shows the HUD (its panel drawn over the segment) until the game resumes.
    if (!_master || !_master->CheckState(CharacterState::Trick)) return;
    TrickSegment* segment = CurrentSegment();
    // Without a playing segment the HUD is left as it is.
    if (!segment || !segment->isActiveAndEnabled()) return;
    const Game* game = Game::instance.Get();
    if (game) SetHudActive(game->isPaused());
}

void CharacterTrick::CloseForLevelEnd() {
    bool segmentOpen = _landingTrick._instance && _landingTrick._instance->activeSelf();
    for (const TrickSegmentData& entry : _trickSegmentData) segmentOpen = segmentOpen || (entry._instance && entry._instance->activeSelf());
    // Update calls this on each frame after the level has ended, so it returns early once nothing
    // is open.
    if (_phase == TrickPhase::None && !_inLandingPhase && !segmentOpen) return;
    // Routines stop first, so that none of them can start a segment or change gravity after the
    // cleanup.
    StopAllRoutines();
    for (TrickSegmentData& entry : _trickSegmentData)
        if (entry.trickSegment && entry._instance && entry._instance->activeSelf()) entry.trickSegment->OnTrickSegmentEnd();
    if (TrickSegment* landing = LandingSegment())
        if (_landingTrick._instance && _landingTrick._instance->activeSelf()) landing->OnTrickSegmentEnd();
    _inLandingPhase = false;
    _phase = TrickPhase::None;
    SetTimeScale(1.0f);
    if (_motor) _motor->ResetGravity();
    // In the launch and the fall the state is already Normal and the camera needs no switch back,
    // so both are touched only when the trick is cut off in state Trick.
    if (_master && _master->CheckState(CharacterState::Trick)) {
        _master->UpdateState(CharacterState::Normal);
        SwitchCamera();
    }
    if (_trickBackground && _trickBackground->gameObject()->activeInHierarchy()) _trickBackground->FadeOut();
    SetHudActive(true);
}

void CharacterTrick::OnDisable() {
    // The character leaves play (its death, the scene's end): nothing of trick mode may outlive it.
    if (_created) CloseForLevelEnd();
}

// ---- helpers ----

void CharacterTrick::SetTimeScale(float value) const {
    // A pause owns the time scale until it is lifted.
    const Game* game = Game::instance.Get();
    if (game && game->isPaused()) return;
    Time::timeScale = value;
}

// Compares before switching, because KeepPausePanelReachable asks for the same value frame after
// frame.
void CharacterTrick::SetHudActive(bool value) const {
    if (const Game* game = Game::instance.Get())
        if (UserInterfaceManager* hud = game->_userInterfaceManager.Get())
            if (hud->gameObject()->activeSelf() != value) hud->gameObject()->SetActive(value);
}

void CharacterTrick::SwitchCamera() const {
    if (const Game* game = Game::instance.Get())
        if (CameraManager* cam = game->CamManager()) cam->SwitchCamera();
}

// Does nothing without a master or an animator, so callers need no checks of their own; the same
// holds for AnimateBool.
void CharacterTrick::Animate(const char* trigger) const {
    if (_master)
        if (EntityAnimator* anim = _master->EntityAnim()) anim->SetAnimationValue(trigger);
}

void CharacterTrick::AnimateBool(const char* name, bool value) const {
    if (_master)
        if (EntityAnimator* anim = _master->EntityAnim()) anim->SetAnimationValue(name, value);
}

}  // namespace game
