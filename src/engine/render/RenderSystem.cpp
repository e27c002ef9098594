#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

RenderSystem& RenderSystem::Get() {
    static RenderSystem system;
    return system;
}

void RegisterRenderAssetLoaders() {
    Mesh::RegisterLoader();
    Material::RegisterLoader();
}

void RenderSystem::Simulate(float dt) {
    // Index loops: a tick never creates systems, but stay safe if one does.
    const auto& ps = ParticleSystem::all();
    for (std::size_t i = 0; i < ps.size(); ++i) ps[i]->Tick(dt);
    const auto& trails = TrailRenderer::all();
    for (std::size_t i = 0; i < trails.size(); ++i) trails[i]->Tick();
}

void RenderSystem::KeepRoom() {
    // Every renderer may come to be a candidate, seen by each camera, or change in one pass.
    const std::size_t all = Renderer::all().size(), renderers = all + all / 8 + 64;
    Renderer::KeepRoom(renderers);
    ParticleSystem::KeepRoom();
    _candidates.reserve(renderers);
    _changed.reserve(renderers);
    const std::size_t cameras = Camera::allCameras().size() + 2;
    _cameras.reserve(cameras);
    _frusta.reserve(cameras);
    if (_seenBy.size() < cameras) _seenBy.resize(cameras);
    for (auto& list : _seenBy) list.reserve(renderers);
}

void RenderSystem::UpdateVisibility() {
    _cameras.clear();
    for (Camera* c : Camera::allCameras())
        if (c->isActiveAndEnabled()) _cameras.push_back(c);
    // Insertion sort: stable like the order cameras were enabled in, and it never allocates.
    for (std::size_t i = 1; i < _cameras.size(); ++i)
        for (std::size_t j = i; j > 0 && _cameras[j]->depth < _cameras[j - 1]->depth; --j) std::swap(_cameras[j], _cameras[j - 1]);
    _frusta.clear();
    for (Camera* c : _cameras) _frusta.push_back(Frustum::FromMatrix(c->viewProjection()));
    if (_seenBy.size() < _cameras.size()) _seenBy.resize(_cameras.size());
    for (auto& list : _seenBy) list.clear();

    _changed.clear();
    _visibleCount = 0;
    const bool collect = _backend != nullptr;
    RefreshCandidates();
    for (Renderer* r : _candidates) {
        bool seen = false;
        if (r->isDrawn()) {
            const Bounds& b = r->bounds();
            const int layer = r->gameObject()->layer;
            for (std::size_t c = 0; c < _cameras.size(); ++c) {
                if (!_cameras[c]->IsLayerVisible(layer) || !_frusta[c].Intersects(b)) continue;
                seen = true;
                if (!collect) break;
                _seenBy[c].push_back(r);
            }
        }
        if (seen) ++_visibleCount;
        if (seen != r->_visible) {
            r->_visible = seen;
            _changed.push_back(r);
        }
    }
    Renderer::SetSeen(_candidates);
    // Listeners may switch objects on and off or make new ones; the pass above is already done.
    for (std::size_t i = 0; i < _changed.size(); ++i) Notify(_changed[i], _changed[i]->_visible);
}

void RenderSystem::SceneActivated() {
    if (!_backend) return;
    ScenePreparation scene;
    for (Renderer* r : Renderer::all()) {
        if (dynamic_cast<ParticleSystem*>(r) || dynamic_cast<TrailRenderer*>(r)) {
            scene.dynamicMaterials.push_back(r->sharedMaterial() ? r->sharedMaterial().get() : &RenderQueue::DefaultParticleMaterial());
        } else if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
            if (r->materials.empty()) scene.meshMaterials.push_back(&RenderQueue::DefaultMaterial());
            for (const auto& m : r->materials)
                if (m) scene.meshMaterials.push_back(m.get());
            for (const Mesh* m : {mr->mesh.get(), mr->farMesh.get()})
                if (m) scene.meshes.push_back(m);
        }
    }
    // Thousands of renderers share a few dozen materials and meshes.
    const auto distinct = [](auto& list) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    };
    distinct(scene.meshMaterials);
    distinct(scene.dynamicMaterials);
    distinct(scene.meshes);
    // The interface's systems come before this one and fill the overlay at the load (UISystem).
    scene.overlay = &DrawList2D::Overlay();
    _backend->Prepare(scene);
}

void RenderSystem::RefreshCandidates() {
    const std::uint64_t activation = World::Get().activationVersion(), registry = Renderer::registryVersion();
    if (_candidatesValid && activation == _candidatesActivation && registry == _candidatesRegistry) return;
    _candidatesValid = true;
    _candidatesActivation = activation;
    _candidatesRegistry = registry;
    // In the registry's order, as a pass over every renderer would meet them. A renderer still seen
    // stays for one more pass, which tells it it is no longer.
    _candidates.clear();
    for (Renderer* r : Renderer::all())
        if (r->_visible || r->onDrawnObject()) _candidates.push_back(r);
}

void RenderSystem::Notify(Renderer* r, bool visible) {
    if (!Renderer::IsLive(r)) return;  // gone during an earlier notification
    GameObject* go = r->gameObject();
    if (!go) return;
    _listeners.clear();
    for (const auto& c : go->components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) _listeners.push_back(b);
    for (Behaviour* b : _listeners) {
        if (visible) b->OnBecameVisible();
        else b->OnBecameInvisible();
    }
}


bool RenderSystem::ClearsColour(const Camera& c) {
    return c.clearFlags == CameraClearFlags::SolidColor || c.clearFlags == CameraClearFlags::Skybox;
}

void RenderSystem::Render() {
    Simulate(Time::deltaTime);
    UpdateVisibility();
    const int w = Screen::width(), h = Screen::height();
    if (_backend) _backend->BeginFrame(w, h);
    const FrameLighting lighting = FrameLighting::FromScene();
    // Every camera covers the whole screen, so one that clears the colour hides all drawn before
    // it: those are not drawn at all (their notifications still run). On a software rasteriser a
    // sky drawn twice is a whole screen shaded for nothing.
    std::size_t firstShown = 0;
    for (std::size_t c = 0; c < _cameras.size(); ++c)
        if (ClearsColour(*_cameras[c])) firstShown = c;
    // A colour-clearing camera followed by one that clears only the depth is held back and drawn
    // with it (DrawCameraOver), so the backend can shade the covered part of its picture not at all.
    bool holding = false;
    CameraView heldView;
    auto drawHeld = [&] {
        if (holding) _backend->DrawCamera(heldView, _heldQueue, lighting);
        holding = false;
    };
    for (std::size_t c = 0; c < _cameras.size(); ++c) {
        Camera* cam = _cameras[c];
        if (!cam->isActiveAndEnabled()) continue;  // switched off by an earlier camera's listeners
        if (_backend && c >= firstShown) {
            const CameraView view = CameraView::Of(*cam, w, h);
            if (holding && cam->clearFlags == CameraClearFlags::Depth) {
                _queue.Build(view, _seenBy[c], &lighting);
                _backend->DrawCameraOver(heldView, _heldQueue, view, _queue, lighting);
                holding = false;
            } else {
                drawHeld();
                const bool nextOnlyDepth = c + 1 < _cameras.size() && _cameras[c + 1]->isActiveAndEnabled() &&
                                           _cameras[c + 1]->clearFlags == CameraClearFlags::Depth;
                if (ClearsColour(*cam) && nextOnlyDepth) {
                    _heldQueue.Build(view, _seenBy[c], &lighting);
                    heldView = view;
                    holding = true;
                } else {
                    _queue.Build(view, _seenBy[c], &lighting);
                    _backend->DrawCamera(view, _queue, lighting);
                }
            }
        }
        Camera::endCameraRendering.Invoke(cam);
        cam->OnPostRender();
    }
    if (_backend) drawHeld();  // the camera after it was switched off meanwhile
    DrawList2D& overlay = DrawList2D::Overlay();
    if (_backend) {
        _backend->DrawOverlay(overlay, w, h);
        _backend->EndFrame();
    }
    overlay.Clear();
}

}  // namespace engine
