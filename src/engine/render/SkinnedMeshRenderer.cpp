/*
 * Registers the skinned renderer as a component that describes its base's fields alone.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/Reflection.h"

namespace engine {

void SkinnedMeshRenderer::Describe(Schema<SkinnedMeshRenderer>& s) { s.Base<MeshRenderer>(); }
REGISTER_COMPONENT(SkinnedMeshRenderer);

}  // namespace engine
