/*
 * Lets the engine drive the plain score example by forwarding its first frame and later frames,
 * with the engine's random generator and frame time passed in.
 */
#include "savelib/engine/QuillvaultExample.h"

#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

namespace savelib_engine {

QuillvaultExample::QuillvaultExample() : _example([](int min, int max) { return engine::Random::Range(min, max); }) {}

void QuillvaultExample::Describe(engine::Schema<QuillvaultExample>&) {}

void QuillvaultExample::Start() { _example.Start(); }
void QuillvaultExample::Update() { _example.Update(engine::Time::deltaTime); }

}  // namespace savelib_engine

namespace {
using QuillvaultExample = savelib_engine::QuillvaultExample;
// The alias gives the macro an unqualified name.
REGISTER_BEHAVIOUR(QuillvaultExample);
}  // namespace
