/*
 * Gives callers the scene's music choice through a static lookup, so they need no reference to the
 * component.
 */
#include "presentation/LevelMusic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace game {

using namespace engine;

void LevelMusic::Describe(Schema<LevelMusic>& s) { s.Field("musicTrack", &LevelMusic::musicTrack); }
REGISTER_BEHAVIOUR(LevelMusic);

std::string LevelMusic::TrackOfTheLevel() {
    const LevelMusic* music = FindObjectOfType<LevelMusic>();
    // An empty musicTrack counts as no choice.
    return music && !music->musicTrack.empty() ? music->musicTrack : "Level_Theme";
}

}  // namespace game
