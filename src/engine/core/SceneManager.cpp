/*
 * Replaces the active scene with another one, spread over frames or at once. Start reads the scene
 * file through RunBeside and keeps the single pending Load; each BeginFrame moves it on through
 * Advance, which builds a staging scene piece by piece beside the running one. Finish then unloads
 * the old scene, activates the new one and tells the listeners. The caller follows along through
 * the shared AsyncOperation, whose allowSceneActivation can hold back the switch.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <future>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/Assets.h"
#include "engine/core/ContentJson.h"
#include "engine/core/RecycledBlocks.h"
#include "engine/core/SpareStrings.h"
#include "engine/core/Log.h"
#include "engine/core/Tasks.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// Progress while building; never reaches 0.9 before the last object is built, then holds there.
constexpr float kBuiltProgress = 0.9f;
}

// One load on its way. Until build exists the load is still waiting for parsed; scene is the
// staging scene, which has to be unloaded through the World if the load is dropped.
struct SceneManager::Load {
    std::string name;
    int index = -1;
    std::shared_ptr<AsyncOperation> op;
    std::future<json> parsed;
    std::unique_ptr<SceneBuild> build;
    Scene* scene = nullptr;
};

SceneManager::~SceneManager() = default;

SceneManager& SceneManager::Get() {
    static SceneManager manager;
    return manager;
}

void SceneManager::Reset() {
    if (_load && _load->scene) World::Get().UnloadScene(_load->scene);
    _load.reset();
    sceneLoaded.Clear();
}

void SceneManager::LoadSceneList() {
    const json doc = ReadContentJson("scenes.json");
    // Both {"scenes": [...]} and a bare list are accepted. The position in the list becomes the
    // scene's index.
    const json& list = doc.is_object() && doc.contains("scenes") ? doc["scenes"] : doc;
    if (!list.is_array() || list.empty()) throw ContentError("content/scenes.json: field \"scenes\": expected a non-empty list of scene names, got " + DescribeJson(list));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string())
            throw ContentError("content/scenes.json: field \"scenes[" + std::to_string(i) + "]\": expected a scene name, got " + DescribeJson(list[i]));
        names.push_back(list[i].get<std::string>());
    }
    SetSceneList(std::move(names));
}

void SceneManager::SetSceneList(std::vector<std::string> names) { _names = std::move(names); }

// An index out of range gives an empty string, which the callers take as "no such scene".
std::string SceneManager::GetSceneNameByIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(_names.size())) return {};
    return _names[static_cast<std::size_t>(index)];
}

// Gives -1 for an unknown name; if a name is listed twice, the first position counts.
int SceneManager::GetBuildIndexByName(const std::string& name) const {
    auto it = std::find(_names.begin(), _names.end(), name);
    return it == _names.end() ? -1 : static_cast<int>(it - _names.begin());
}

Scene* SceneManager::GetActiveScene() const { return World::Get().activeScene(); }

std::string SceneManager::activeSceneName() const {
    Scene* s = GetActiveScene();
    return s ? s->name() : std::string();
}

int SceneManager::activeSceneIndex() const {
    Scene* s = GetActiveScene();
    return s ? s->buildIndex() : -1;
}

// The callers have already checked the name against the scene list. There is one load at a time,
// so a newer request discards an unfinished one together with its staging scene.
std::shared_ptr<AsyncOperation> SceneManager::Start(const std::string& name) {
    if (_load) {
        Log::Warning("A scene load is already in progress; the request for '" + name + "' waits for it to be replaced.");
        if (_load->scene) World::Get().UnloadScene(_load->scene);
        _load.reset();
    }
    _load = std::make_unique<Load>();
    _load->name = name;
    _load->index = GetBuildIndexByName(name);
    _load->op = std::make_shared<AsyncOperation>();
    const std::string file = "scenes/" + name + ".json";
    // The file name is captured by value because the read may outlast this call. A read error is
    // kept in the future and comes out of get() in Advance.
    _load->parsed = RunBeside([file] { return ReadContentJson(file); });
    return _load->op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    if (GetBuildIndexByName(name) < 0) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it is not in the scene list.");
        return nullptr;
    }
    return Start(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int index) {
    const std::string name = GetSceneNameByIndex(index);
    if (name.empty()) {
        Log::Error("Scene with index " + std::to_string(index) + " couldn't be loaded because it is not in the scene list.");
        return nullptr;
    }
    return Start(name);
}

// Unlike LoadSceneNow, an unknown scene is only logged here, and the switch happens in a later
// BeginFrame.
void SceneManager::LoadScene(const std::string& name) { LoadSceneAsync(name); }
void SceneManager::LoadScene(int index) { LoadSceneAsync(index); }

// The new scene is active when this returns; allowSceneActivation is not consulted.
void SceneManager::LoadSceneNow(const std::string& name) {
    if (GetBuildIndexByName(name) < 0) throw ContentError("content/scenes.json: no scene named \"" + name + "\" in the scene list");
    Start(name);
    Advance(*_load, true);
}

void SceneManager::LoadSceneNow(int index) {
    const std::string name = GetSceneNameByIndex(index);
    if (name.empty()) throw ContentError("content/scenes.json: no scene with index " + std::to_string(index));
    LoadSceneNow(name);
}

// Proceeds over frames like LoadSceneAsync, but throws for an unknown scene instead of returning
// null.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneInSteps(const std::string& name) {
    if (GetBuildIndexByName(name) < 0) throw ContentError("content/scenes.json: no scene named \"" + name + "\" in the scene list");
    return Start(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneInSteps(int index) {
    const std::string name = GetSceneNameByIndex(index);
    if (name.empty()) throw ContentError("content/scenes.json: no scene with index " + std::to_string(index));
    return LoadSceneInSteps(name);
}

void SceneManager::BeginFrame() {
    if (_load) Advance(*_load, false);
}

void SceneManager::Advance(Load& load, bool allAtOnce) {
    try {
        if (!load.build) {
            // Waiting here keeps headless runs deterministic; the parse itself ran on the worker.
            json doc = load.parsed.get();
            load.scene = World::Get().CreateScene(load.name, load.index);
            load.build = std::make_unique<SceneBuild>(JsonValue(std::move(doc)), "scenes/" + load.name + ".json", load.scene);
            // Without a worker the parse ran just now: that was this frame's piece.
            if (!kHasThreads && !allAtOnce) return;
        }
        // 1 << 30 is over a billion entries, so in practice the whole scene is built in this one
        // call.
        const bool built = load.build->Step(allAtOnce ? 1 << 30 : objectsPerFrame);
        // Half the entries built shows as 0.45. At 995 of 1000 the product is 0.8955 and is capped
        // to 0.89, so 0.9 is seen only when everything is built.
        load.op->progress = built ? kBuiltProgress : std::min(kBuiltProgress * load.build->progress(), 0.89f);
        // While activation is held back, later frames come through here again; Step then returns
        // true at once and only the flag is checked anew.
        if (built && (allAtOnce || load.op->allowSceneActivation)) Finish(load);
    } catch (...) {
        // Nothing half-built runs: the staging scene goes before the error is reported.
        if (load.scene) World::Get().UnloadScene(load.scene);
        _load.reset();
        throw;
    }
}

void SceneManager::Finish(Load& load) {
    World& world = World::Get();
    Scene* old = world.activeScene();
    if (old && old != load.scene) world.UnloadScene(old);
    world.ActivateScene(load.scene);
    // load refers to the object that _load owns, so what is needed later is copied out before the
    // reset. The reset comes before the listeners run, so that one of them can request the next
    // scene without finding this load still in progress.
    auto op = load.op;
    Scene* scene = load.scene;
    _load.reset();
    op->progress = 1.0f;
    op->isDone = true;
    sceneLoaded.Invoke(scene, LoadSceneMode::Single);
    // Kept blocks and strings are given up only now, after the old scene has been unloaded.
    RecycledBlocks::ReleaseKept();
    SpareStrings::ReleaseKept();
#if defined(__GLIBC__)
    // The parse and the old scene left megabytes free in the heap; hand them back to the system.
    ::malloc_trim(0);
#endif
}

}  // namespace engine
