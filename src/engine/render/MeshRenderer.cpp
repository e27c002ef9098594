/*
 * Puts the mesh renderer's near and far meshes and switch distance into its reflection schema,
 * after Renderer's own fields.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Reflection.h"

namespace engine {

void MeshRenderer::Describe(Schema<MeshRenderer>& s) {
    s.Base<Renderer>();
    s.Field("mesh", &MeshRenderer::mesh);
    s.Field("farMesh", &MeshRenderer::farMesh);
    s.Field("farDistance", &MeshRenderer::farDistance);
}
REGISTER_COMPONENT(MeshRenderer);

}  // namespace engine
