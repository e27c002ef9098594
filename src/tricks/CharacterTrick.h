#pragma once
// Trick mode, beside the CharacterMaster (to which it hands itself in as its Trick()). A trick ramp launches the
// character; 0.5 s later trick mode begins: the state becomes Trick (the camera manager switches
// to the orbiting trick camera), the trick background appears, world gravity is switched off and a
// trick segment (a touch mini-game) is started. After the ramp's anti-gravity time — real seconds,
// standing still while the game is paused — the segment's score is banked, gravity comes back at
// (0, −100, 0) and the character falls; a downward ground probe lands the trick and pays the banked
// score. Touching the ground while still in trick mode, later than 2 s after it began, is a failed
// landing: nothing is paid and the character is hurt (a trip).
//
// A ramp that asks for a landing trick ends its anti-gravity time with the landing phase instead:
// slow motion (time scale 0.1) and the landing segment, whose completion lands the trick; a fall
// to the ground before that is a failed landing.
//
// The segments are made once, on the controller's first frame, and reused for every trick of the
// level. Everything runs on the main thread; the routines belong to this behaviour.
#include <vector>

#include "character/TrickFlight.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/WithRoom.h"
#include "engine/physics/Physics.h"
#include "tricks/Timer.h"
#include "tricks/TrickSegmentData.h"
#include "tricks/TrickTypes.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class CharacterMaster;
class CharacterMotor;
class TrickBackground;
class TrickRamp;
class TrickSegment;

// Where a trick stands, for the frame trace and for those who watch it.
enum class TrickPhase { None, Launch, AntiGravity, Landing, Fall };

class CharacterTrick : public engine::Behaviour, public TrickFlight {
public:
    static void Describe(engine::Schema<CharacterTrick>& s);

    // What the controller keeps of the ramp that launched the current trick: the ramp itself is
    // spent at the touch and may be reused by the level's pool meanwhile.
    struct RampRecord {
        float launchForce = 10.0f;
        float antiGravityTime = 10.0f;
        TrickTypes specificTrick = TrickTypes::Random;
        float landingTime = 0.0f;
    };

    engine::Ref<CharacterMaster> _master;
    engine::Ref<CharacterMotor> _motor;
    float _normalStateTimeBuffer = 2.0f;
    Timer _stateChangeDelay{2.0f, 0.0f, 0.0f};
    // Index = TrickTypes value − 1; entries after the three named ones come only by random choice.
    std::vector<TrickSegmentData> _trickSegmentData;
    int _currentTrickSegmentID = 0;
    float _currentAntiGravityTime = 0.0f;
    float _antiGravityTime = 10.0f;
    TrickSegmentData _landingTrick;
    bool _isLanding = false;
    int _previousTrickID = -1;
    float _baseDistanceToGround = 3.0f;
    float _distToGround = 3.0f;
    float _maxDistToGround = 7.0f;
    std::vector<engine::RaycastHit> _groundHits = engine::WithRoom<engine::RaycastHit>(16);  // the probe's, every fixed step
    // The score of the last trick, paid at a successful landing.
    int bankedTrickScore = 0;
    // Set when a trick's flight (its anti-gravity phase) has ended, and kept for the rest of the
    // level: what the landing tutorial waits for.
    bool antiGravityEnded = false;
    engine::Ref<engine::GameObject> _skybox;
    engine::Ref<TrickBackground> _trickBackground;

    static int _groundLayer();
    // The character's trick controller, or null.
    static CharacterTrick* Of(const CharacterMaster* master);

    // Whether a trick's flight has ended at least once in this level (see antiGravityEnded).
    bool HasTrickFlightEnded() const override { return antiGravityEnded; }
    TrickPhase Phase() const { return _phase; }
    // Whether the current trick's ramp asked for a landing trick at the end of its flight.
    bool AsksForLandingTrick() const { return _ramp.landingTime > 0.0f; }
    // The segment being played or last played (the landing segment in the landing phase).
    TrickSegment* CurrentSegment() const;
    TrickSegment* LandingSegment() const;

    // Counters of the level's tricks, for the trace and the tests.
    int tricksStarted = 0;
    int landingsSucceeded = 0;
    int landingsFailed = 0;
    long totalPaid = 0;

    void EnterTrickMode(const TrickRamp& trickRamp);
    engine::Routine BeginTrickMode(RampRecord ramp);
    engine::Routine ChooseTrickSegment();
    engine::Routine AntiGravityCountDown();
    engine::Routine BeginLanding(float timeLeft);
    void OnAntiGravityEnded(bool isFinish);
    void OnLandSuccess();
    void OnLandFail();
    void OnLanded();

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    RampRecord _ramp;
    TrickPhase _phase = TrickPhase::None;
    bool _inLandingPhase = false;
    bool _countingDown = false;
    // The current trick's landing (success or failure) has happened.
    bool _resolved = false;
    engine::RoutineHandle _landingRoutine;
    bool _created = false;

    void StartSegment(TrickSegmentData& entry);
    void SetTimeScale(float value) const;
    void SetHudActive(bool value) const;
    void SwitchCamera() const;
    void Animate(const char* trigger) const;
    void AnimateBool(const char* name, bool value) const;
    void GroundProbe();
    void KeepPausePanelReachable();
    void CloseForLevelEnd();
};

}  // namespace game
