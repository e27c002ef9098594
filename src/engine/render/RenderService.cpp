// The render service: the render system in every mode (visibility, camera notifications, particle
// and trail timing), with the GL backend on top when the platform brought up a graphics context.
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#ifdef PD_RENDER_HAS_GL
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/GlRenderer.h"
#endif

namespace engine {

namespace {

// Asset loaders are needed before any scene loads, installed services or not.
const bool kLoaders = (RegisterRenderAssetLoaders(), true);

void Install(const ServiceContext& context) {
    RenderSystem& rs = RenderSystem::Get();
    rs.SetBackend(nullptr);
#ifdef PD_RENDER_HAS_GL
    if (context.hasGraphics) {
        if (gl::api().loaded) {
            auto renderer = std::make_unique<GlRenderer>();
            if (renderer->Init()) rs.SetBackend(std::move(renderer));
            else Log::Warning("Renderer: drawing is off; the game runs without pictures.");
        } else {
            Log::Warning("Renderer: the platform has graphics but no OpenGL entry points; drawing is off.");
        }
    }
#else
    if (context.hasGraphics) Log::Warning("Renderer: this build has no OpenGL backend; drawing is off.");
#endif
    World::Get().AddSystem(&rs);
}

void Shutdown() {
    World::Get().RemoveSystem(&RenderSystem::Get());
    RenderSystem::Get().SetBackend(nullptr);
}

}  // namespace

REGISTER_SERVICE(render, "render", 80, Install, Shutdown);

}  // namespace engine
