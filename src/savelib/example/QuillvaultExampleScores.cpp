/*
 * Walks through the store's basic round: open a slot, read values with a fallback, set new ones,
 * apply them. Start does this once and arms a countdown; Update runs it down and then does one
 * more rewrite. waiting_ keeps later frames from repeating it.
 */
#include "savelib/example/QuillvaultExampleScores.h"

#include "savelib/Quillvault.h"

#include <string>

namespace savelib {

QuillvaultExampleScores::QuillvaultExampleScores(RandomRange randomRange) : random_(std::move(randomRange)) {}

void QuillvaultExampleScores::Start() {
    Quillvault::Init(std::string(Quillvault::DEFAULT_PLAYER_ID), 0);
    Quillvault::LogLine(LogLevel::Info, "Score1: " + Quillvault::GetValue("Score1", "0"));
    Quillvault::LogLine(LogLevel::Info, "Score2: " + Quillvault::GetValue("Score2", "0"));
    SetRandomScores();
    Quillvault::Apply();
    ChangeValuesAfterSeconds(5.0f);
}

void QuillvaultExampleScores::ChangeValuesAfterSeconds(float sec) {
    Quillvault::LogLine(LogLevel::Info, "Wait for value changes - Used for testing the Data Inspector ");
    waiting_ = true;
    remaining_ = sec;
}

void QuillvaultExampleScores::Update(float deltaTime) {
    if (!waiting_) return;
    // With 5 seconds and frames of 0.5, the tenth call brings the rest to 0 and goes on to the
    // rewrite.
    remaining_ -= deltaTime;
    if (remaining_ > 0.0f) return;
    waiting_ = false;
    SetRandomScores();
    Quillvault::LogLine(LogLevel::Info, "Values in Data Inspector should be updated instantly.");
    Quillvault::Apply();
}

void QuillvaultExampleScores::SetRandomScores() {
    // The upper bound is excluded, so scores run from 0 to 127.
    Quillvault::SetValue("Score1", std::to_string(random_(0, 128)), true);
    Quillvault::SetValue("Score2", std::to_string(random_(0, 128)), true);
}

}  // namespace savelib
