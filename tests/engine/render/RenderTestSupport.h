/*
 * Resets the engine's global state and builds small scenes in it. A test calls FreshWorld first,
 * since it clears the world and the assets that the other helpers then fill. The renderers made
 * here go into a render queue, or the test steps the world with Frame.
 */
#pragma once
// A fresh world, camera and renderer helpers shared by the render tests.
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/ContentJson.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"

namespace rendertest {

using namespace engine;

inline void FreshWorld() {
    World::Get().Clear();
    Assets::Clear();
    Assets::SetContentRoot(PD_CONTENT_DIR);
    LayerMask::LoadFromContent();
    RegisterRenderAssetLoaders();
    Log::ClearCapture();
    Time::Reset();
    Screen::SetSize(540, 960);
    World::Get().AddSystem(&RenderSystem::Get());
}

// Calls that leave out the path use the same key, so a test with several meshes names each one.
inline std::shared_ptr<Mesh> MeshOf(const json& doc, const std::string& path = "test/mesh.json") {
    auto m = Mesh::FromJson(doc, path);
    Assets::Put(path, m);
    return m;
}

inline std::shared_ptr<Material> MaterialOf(const json& doc, const std::string& path = "test/material.json") {
    auto m = Material::FromJson(doc, path);
    Assets::Put(path, m);
    return m;
}

// A camera at `position` looking along +z.
inline Camera* MakeCamera(vec3 position, const std::string& name = "Camera") {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    auto* cam = go->AddComponent<Camera>();
    cam->isMain = true;
    return cam;
}

// Unlike MeshOf, this does not put its mesh in Assets; a test swaps in its own mesh and materials
// through the returned renderer.
inline MeshRenderer* MakeBox(vec3 position, const std::string& name = "Box", int layer = 0) {
    auto box = Mesh::FromJson(json{{"primitive", "box"}}, "test/box.json");
    GameObject* go = GameObject::Create(name);
    go->layer = layer;
    go->transform()->SetPosition(position);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = box;
    return r;
}

// One step is a sixtieth of a second, so 30 calls pass half a second.
inline void Frame() { World::Get().Frame(1.0 / 60.0); }

}  // namespace rendertest
