#pragma once
// A level's choice of music: the audio manager plays this track of its music list when the level
// starts, instead of "Level_Theme". Part of a level's look, set in its scene file.
#include <string>

#include "engine/core/Behaviour.h"

namespace engine {
template <typename T> struct Schema;
}

namespace game {

class LevelMusic : public engine::Behaviour {
public:
    static void Describe(engine::Schema<LevelMusic>& s);

    std::string musicTrack = "Level_Theme";

    // The track the running level asks for ("Level_Theme" without a LevelMusic).
    static std::string TrackOfTheLevel();
};

}  // namespace game
