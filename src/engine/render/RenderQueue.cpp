#include "engine/render/RenderQueue.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

CameraView CameraView::Of(const Camera& camera, int width, int height) {
    CameraView v;
    v.camera = &camera;
    v.view = camera.worldToCameraMatrix();
    v.projection = camera.projectionMatrix();
    v.viewProjection = v.projection * v.view;
    const Transform* t = camera.transform();
    v.position = t->position();
    v.right = t->right();
    v.up = t->up();
    v.forward = t->forward();
    v.width = width;
    v.height = height;
    v.useFog = camera.useFog;
    return v;
}

FrameLighting FrameLighting::FromScene() {
    FrameLighting l;
    l.lightDirection = math::Normalize(l.lightDirection);
    if (const Light* light = Light::main()) {
        l.lightDirection = math::Normalize(light->transform()->forward());
        l.lightColor = vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
        l.ambientSky = vec3(light->ambientColor.r, light->ambientColor.g, light->ambientColor.b);
        l.ambientGround = vec3(light->ambientGroundColor.r, light->ambientGroundColor.g, light->ambientGroundColor.b);
    }
    if (const RenderSettings* rs = RenderSettings::current()) {
        l.fog = rs->fog;
        l.fogColor = vec3(rs->fogColor.r, rs->fogColor.g, rs->fogColor.b);
        l.fogStart = rs->fogStartDistance;
        l.fogEnd = std::max(rs->fogStartDistance + 0.01f, rs->fogEndDistance);
    }
    return l;
}

const Material& RenderQueue::DefaultMaterial() {
    static const Material m;
    return m;
}

const Material& RenderQueue::DefaultParticleMaterial() {
    static const Material m = [] {
        Material p;
        p.lit = false;
        p.transparent = true;
        return p;
    }();
    return m;
}

void RenderQueue::Build(const CameraView& view, const std::vector<Renderer*>& visible, const FrameLighting* lighting) {
    const bool fogged = lighting && lighting->fog && view.useFog;
    const float fogEnd2 = fogged ? lighting->fogEnd * lighting->fogEnd : 0.0f;
    const Frustum frustum = Frustum::FromMatrix(view.viewProjection);
    instances.clear();
    dynamicVertices.clear();
    opaque.clear();
    blended.clear();
    _opaqueItems.clear();
    _blendedItems.clear();
    _dynamic.clear();
    _order.clear();
    FindCover(view, visible);

    for (Renderer* r : visible) {
        if (!r->isDrawn()) continue;  // switched off by a visibility notification this frame
        if (_cover && r != _cover) {
            // Wholly outside the ball holding the dome: every line of sight to it crosses the dome.
            const vec3 near = math::Clamp(_coverCentre, r->bounds().min, r->bounds().max);
            if (math::Dot(near - _coverCentre, near - _coverCentre) > _coverOuter * _coverOuter) continue;
        }
        if (auto* ps = dynamic_cast<ParticleSystem*>(r)) {
            const Material* m = r->sharedMaterial() ? r->sharedMaterial().get() : &DefaultParticleMaterial();
            AddParticles(view, *ps, *m);
            continue;
        }
        if (auto* tr = dynamic_cast<TrailRenderer*>(r)) {
            const Material* m = r->sharedMaterial() ? r->sharedMaterial().get() : &DefaultParticleMaterial();
            AddTrail(view, *tr, *m);
            continue;
        }
        auto* mr = dynamic_cast<MeshRenderer*>(r);
        if (!mr || !mr->mesh || mr->mesh->vertexCount() == 0) continue;
        const Bounds& wb = r->bounds();
        const vec3 nearest = math::Clamp(view.position, wb.min, wb.max);
        const float nearest2 = math::Dot(nearest - view.position, nearest - view.position);
        const bool pastFog = fogged && nearest2 > fogEnd2;
        const Mesh* mesh = mr->MeshAt(nearest2);
        const mat4& model = r->transform()->localToWorldMatrix();
        // A blended piece around the camera (a backdrop the view is inside of) lies behind all the
        // rest, whatever its centre's depth: it goes first, the larger of two such first.
        const bool surrounds = nearest2 <= 0.0f;
        const auto addRun = [&](const Bounds& runBounds, bool runPastFog, std::uint32_t first, std::uint32_t count) {
            const float depth = math::Dot(runBounds.center() - view.position, view.forward);
            const float backdropDepth = surrounds ? kSurroundingDepth + math::Length(wb.max - wb.min) : depth;
            const auto addOne = [&](const Material& m) {
                // Additive light fades to nothing in the fog rather than to its colour: it goes as well.
                if (runPastFog && m.fog) return;
                const bool blended = m.isBlended() && !m.solidOn(*mesh);
                // Blended at alpha 0, with no depth written, every pixel stays as it was (both blend
                // modes weigh the source by its alpha): a faded-out backdrop still waiting for its
                // deactivation costs nothing to fill.
                if (blended && m.color.a <= 0.0f) return;
                Item it{(std::uint64_t(m.stateKey()) << 40) ^ mesh->id, mesh, &m, model, m.color.ToVec4(),
                        blended ? backdropDepth : depth, first, count, r == _cover};
                (blended ? _blendedItems : _opaqueItems).push_back(it);
            };
            if (r->materials.empty()) addOne(DefaultMaterial());
            for (const auto& m : r->materials)
                if (m) addOne(*m);
        };
        // Blended work is drawn whole, placed by the renderer's depth: pieces of it sorted one by one
        // among other blended work would change what covers what (stars inside a fading dome).
        bool anyBlended = r->materials.empty() && DefaultMaterial().isBlended();
        for (const auto& m : r->materials) anyBlended = anyBlended || (m && m->isBlended());
        if (mesh->chunks.empty() || anyBlended) {
            addRun(wb, pastFog, 0, static_cast<std::uint32_t>(mesh->vertexCount()));
            continue;
        }
        // A large opaque mesh goes as runs of neighbouring chunks this camera sees, each placed in
        // the draw order by its own depth; chunks wholly past the fog's end count as unseen for
        // fogged materials only, so they split runs just where pastFog would have left the whole out.
        Bounds run;
        bool runPastFog = false, inRun = false;
        std::uint32_t first = 0, count = 0;
        for (const MeshChunk& chunk : mesh->chunks) {
            const Bounds cb = chunk.bounds.Transformed(model);
            bool seen = frustum.Intersects(cb), chunkPastFog = false;
            if (seen && fogged) {
                const vec3 near = math::Clamp(view.position, cb.min, cb.max);
                chunkPastFog = math::Dot(near - view.position, near - view.position) > fogEnd2;
            }
            if (inRun && (!seen || chunkPastFog != runPastFog || chunk.firstVertex != first + count)) {
                addRun(run, runPastFog, first, count);
                inRun = false;
            }
            if (!seen) continue;
            if (!inRun) {
                run = {};
                runPastFog = chunkPastFog;
                first = chunk.firstVertex;
                count = 0;
                inRun = true;
            }
            run.Encapsulate(cb);
            count += chunk.vertexCount;
        }
        if (inRun) addRun(run, runPastFog, first, count);
    }

    // Near first, so that a software rasteriser's depth test throws away what lies behind before
    // shading it (the slope behind the rider, trees and rocks); runs of one mesh and state still go
    // as one instanced draw. Whole bands of kOpaqueBand units share a place, and inside a band the
    // mesh and state decide, so that instancing is not lost to small differences in depth. Snow goes
    // after the rest: it is the ground everything else stands on, and its runs reach from under the
    // camera far ahead, so drawn first it would be shaded under every tree, fence and the rider.
    // The dome covering the view lies behind all the rest, though its middle and its near pieces sort
    // first by depth: drawn last, it is shaded only where nothing else is (the trick backdrop around
    // the rider and its stars) instead of everywhere and then painted over.
    std::sort(_opaqueItems.begin(), _opaqueItems.end(), [](const Item& a, const Item& b) {
        if (a.behindAll != b.behindAll) return b.behindAll;
        const bool sa = a.material->grain > 0.0f, sb = b.material->grain > 0.0f;
        if (sa != sb) return sb;
        const float ba = std::floor(a.depth / kOpaqueBand), bb = std::floor(b.depth / kOpaqueBand);
        if (ba != bb) return ba < bb;
        if (a.key != b.key) return a.key < b.key;
        return a.depth < b.depth;
    });
    for (const Item& it : _opaqueItems) {
        if (opaque.empty() || opaque.back().mesh != it.mesh || opaque.back().material->stateKey() != it.material->stateKey() ||
            opaque.back().firstVertex != it.firstVertex || opaque.back().vertexCount != it.vertexCount)
            opaque.push_back({it.mesh, it.material, static_cast<std::uint32_t>(instances.size()), 0, it.firstVertex, it.vertexCount, it.depth});
        instances.push_back({it.model, it.color});
        ++opaque.back().instanceCount;
    }

    // Blended work: meshes and dynamic geometry together, furthest first. A blended mesh's batch
    // points at its item until the sort is done, then at its instance.
    for (std::size_t i = 0; i < _blendedItems.size(); ++i) {
        const Item& it = _blendedItems[i];
        _dynamic.push_back({it.mesh, it.material, static_cast<std::uint32_t>(i), 1, it.firstVertex, it.vertexCount, it.depth});
    }
    // Furthest first; equal depths keep their order (std::stable_sort would allocate every frame).
    for (std::size_t i = 0; i < _dynamic.size(); ++i) _order.push_back(i);
    std::sort(_order.begin(), _order.end(), [this](std::size_t a, std::size_t b) {
        return _dynamic[a].depth != _dynamic[b].depth ? _dynamic[a].depth > _dynamic[b].depth : a < b;
    });
    // Neighbours in that order with one mesh and material go as one instanced draw: its instances
    // are drawn in the same order, so the picture is the one of separate draws (a row of lamps).
    for (std::size_t index : _order) {
        DrawBatch b = _dynamic[index];
        if (b.mesh) {
            const Item& it = _blendedItems[b.firstInstance];
            instances.push_back({it.model, it.color});
            if (!blended.empty() && blended.back().mesh == b.mesh && blended.back().material == b.material &&
                blended.back().firstVertex == b.firstVertex && blended.back().vertexCount == b.vertexCount) {
                ++blended.back().instanceCount;
                continue;
            }
            b.firstInstance = static_cast<std::uint32_t>(instances.size() - 1);
        }
        blended.push_back(b);
    }
}

void RenderQueue::FindCover(const CameraView& view, const std::vector<Renderer*>& visible) {
    _cover = nullptr;
    if (!view.camera) return;
    const Camera& cam = *view.camera;
    // How far the near plane's corners lie from the eye: a dome nearer than that would be clipped open.
    const float tanHalf = std::tan(math::Radians(cam.fieldOfView) * 0.5f);
    const float aspect = float(view.width) / float(std::max(1, view.height));
    const float nearReach = cam.nearClipPlane * std::sqrt(1.0f + tanHalf * tanHalf * (1.0f + aspect * aspect));
    for (Renderer* r : visible) {
        const Bounds& wb = r->bounds();
        if (!r->isDrawn() || math::Clamp(view.position, wb.min, wb.max) != view.position) continue;
        auto* mr = dynamic_cast<MeshRenderer*>(r);
        const Mesh* mesh = mr ? mr->MeshAt(0.0f) : nullptr;
        const MeshEnclosure* e = mesh ? mesh->enclosure() : nullptr;
        if (!e || r->materials.empty()) continue;
        // Drawn with the opaque work in every material, so it writes its depth over the whole view.
        bool opaqueAll = true;
        for (const auto& m : r->materials) opaqueAll = opaqueAll && m && (!m->isBlended() || m->solidOn(*mesh));
        if (!opaqueAll) continue;
        // Only a turn and one scale keep the balls balls.
        const mat4& model = r->transform()->localToWorldMatrix();
        const vec3 x(model[0]), y(model[1]), z(model[2]);
        const float scale = math::Length(x);
        const float tolerance = scale * scale * 1e-4f;
        if (!(scale > 0.0f) || std::fabs(math::Dot(x, x) - math::Dot(y, y)) > tolerance ||
            std::fabs(math::Dot(x, x) - math::Dot(z, z)) > tolerance || std::fabs(math::Dot(x, y)) > tolerance ||
            std::fabs(math::Dot(x, z)) > tolerance || std::fabs(math::Dot(y, z)) > tolerance)
            continue;
        const vec3 centre = vec3(model * vec4(e->centre, 1.0f));
        const float inner = e->inner * scale, outer = e->outer * scale;
        const float fromCentre = math::Length(view.position - centre);
        if (fromCentre + nearReach >= inner || fromCentre + outer >= cam.farClipPlane) continue;
        if (!_cover || outer < _coverOuter) {
            _cover = r;
            _coverCentre = centre;
            _coverOuter = outer;
        }
    }
}

void RenderQueue::AddParticles(const CameraView& view, const ParticleSystem& ps, const Material& m) {
    if (ps.particles().empty()) return;
    DrawBatch b{nullptr, &m, 0, 0, static_cast<std::uint32_t>(dynamicVertices.size()), 0, 0.0f};
    const vec3 r = view.right, u = view.up;
    static const vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    const vec4 tint = m.color.ToVec4();
    for (const Particle& p : ps.particles()) {
        const float h = ps.SizeOf(p) * 0.5f;
        if (h <= 0.0f) continue;
        const vec4 c = ps.ColorOf(p) * tint;
        for (const vec2& k : corners) dynamicVertices.push_back({p.position + (r * k.x + u * k.y) * h, k, c});
    }
    b.vertexCount = static_cast<std::uint32_t>(dynamicVertices.size()) - b.firstVertex;
    b.depth = math::Dot(ps.bounds().center() - view.position, view.forward);
    if (b.vertexCount) _dynamic.push_back(b);
}

void RenderQueue::AddTrail(const CameraView& view, const TrailRenderer& tr, const Material& m) {
    const auto& pts = tr.points();
    const std::size_t n = pts.size() + (tr.hasHead() ? 1 : 0);
    if (n < 2) return;
    auto at = [&](std::size_t i) { return i < pts.size() ? pts[i].position : tr.transform()->position(); };
    DrawBatch b{nullptr, &m, 0, 0, static_cast<std::uint32_t>(dynamicVertices.size()), 0, 0.0f};
    const vec4 tint = m.color.ToVec4();
    vec3 prevL{0.0f}, prevR{0.0f};
    vec4 prevC{0.0f};
    for (std::size_t i = 0; i < n; ++i) {
        const vec3 p = at(i);
        const vec3 dir = i + 1 < n ? at(i + 1) - p : p - at(i - 1);
        // Age along the ribbon: 0 at the oldest point, 1 at the head.
        const float f = float(i) / float(n - 1);
        const float w = math::Mix(tr.endWidth, tr.startWidth, f) * 0.5f;
        const vec4 c = math::Mix(tr.endColor.ToVec4(), tr.startColor.ToVec4(), f) * tint;
        vec3 side = tr.alignToGround ? math::Cross(vec3(0, 1, 0), dir) : math::Cross(dir, view.position - p);
        const float len = math::Length(side);
        side = len > 1e-6f ? side / len : vec3(1, 0, 0);
        const vec3 L = p - side * w, R = p + side * w;
        if (i > 0) {
            const vec2 solid(0.0f);
            dynamicVertices.push_back({prevL, solid, prevC});
            dynamicVertices.push_back({prevR, solid, prevC});
            dynamicVertices.push_back({R, solid, c});
            dynamicVertices.push_back({prevL, solid, prevC});
            dynamicVertices.push_back({R, solid, c});
            dynamicVertices.push_back({L, solid, c});
        }
        prevL = L;
        prevR = R;
        prevC = c;
    }
    b.vertexCount = static_cast<std::uint32_t>(dynamicVertices.size()) - b.firstVertex;
    b.depth = math::Dot(tr.bounds().center() - view.position, view.forward);
    if (b.vertexCount) _dynamic.push_back(b);
}

}  // namespace engine
