#pragma once
// The save library's example behaviour: on its first frame it opens the default player's save,
// logs and rewrites two scores, then five seconds of game time later writes new ones.
#include <memory>

#include "engine/core/Behaviour.h"
#include "savelib/example/QuillvaultExampleScores.h"

namespace engine {
template <typename T> struct Schema;
}

namespace savelib_engine {

class QuillvaultExample : public engine::Behaviour {
public:
    QuillvaultExample();
    static void Describe(engine::Schema<QuillvaultExample>& s);
    void Start() override;
    void Update() override;

private:
    savelib::QuillvaultExampleScores _example;
};

}  // namespace savelib_engine
