#pragma once
#include "engine/render/MeshRenderer.h"

namespace engine {

template <typename T> struct Schema;

// The parts of a jointed model (the rider) carry these; they draw like mesh renderers, moved by the
// joints above them.
class SkinnedMeshRenderer : public MeshRenderer {
public:
    static void Describe(Schema<SkinnedMeshRenderer>& s);
};

}  // namespace engine
