/*
 * Switches the two objects of a hint on and off. Slowdown calls ShowMovementPrompt when it starts
 * and HideMovementPrompt when it stops, while ShowVisuals turns on the frame alone. Either
 * reference may be empty and is then skipped.
 */
#include "pickups/TutorialPrompt.h"

#include "engine/core/Reflection.h"

namespace game {

using namespace engine;

void TutorialPrompt::Describe(Schema<TutorialPrompt>& s) {
    s.Field("_movementImage", &TutorialPrompt::_movementImage);
    s.Field("_visuals", &TutorialPrompt::_visuals);
    s.Method("ShowVisuals", &TutorialPrompt::ShowVisuals);
    s.Method("ShowMovementPrompt", &TutorialPrompt::ShowMovementPrompt);
    s.Method("HideMovementPrompt", &TutorialPrompt::HideMovementPrompt);
}
REGISTER_BEHAVIOUR(TutorialPrompt);

void TutorialPrompt::Start() {
    // _movementImage is not touched, so it stays as the scene or an earlier call left it.
    if (_visuals) _visuals->SetActive(false);
}

void TutorialPrompt::ShowVisuals() {
    if (_visuals) _visuals->SetActive(true);
}

void TutorialPrompt::ShowMovementPrompt() {
    ShowVisuals();
    if (_movementImage) _movementImage->SetActive(true);
}

void TutorialPrompt::HideMovementPrompt() {
    if (_movementImage) _movementImage->SetActive(false);
    if (_visuals) _visuals->SetActive(false);
}

}  // namespace game
