#include "engine/render/MeshRenderer.h"

#include "engine/core/Reflection.h"

namespace engine {

void MeshRenderer::Describe(Schema<MeshRenderer>& s) {
    s.Base<Renderer>();
    s.Field("mesh", &MeshRenderer::mesh);
}
REGISTER_COMPONENT(MeshRenderer);

}  // namespace engine
