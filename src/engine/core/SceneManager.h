#pragma once
// The ordered scene list (content/scenes.json), the active scene, and loading. A load reads and
// parses the file on a worker thread, builds the objects on the main thread over several frames
// (progress 0 → 0.9), holds at exactly 0.9 while activation is held back, then replaces the active
// scene (objects kept across loads survive) and raises sceneLoaded.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/System.h"

namespace engine {

class Scene;
class SceneBuild;

enum class LoadSceneMode { Single };

class AsyncOperation {
public:
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
};

class SceneManager : public System {
public:
    static SceneManager& Get();
    ~SceneManager() override;

    // Reads content/scenes.json; the first entry opens at launch.
    void LoadSceneList();
    void SetSceneList(std::vector<std::string> names);
    int sceneCountInBuildSettings() const { return static_cast<int>(_names.size()); }
    const std::vector<std::string>& sceneNames() const { return _names; }
    std::string GetSceneNameByIndex(int index) const;
    int GetBuildIndexByName(const std::string& name) const;  // −1 when not listed

    Scene* GetActiveScene() const;
    std::string activeSceneName() const;
    int activeSceneIndex() const;

    // Loads and activates at once (launch, tests). Throws ContentError on a bad file.
    void LoadSceneNow(const std::string& name);
    void LoadSceneNow(int index);
    // Replaces the active scene at the start of the next frame.
    void LoadScene(const std::string& name);
    void LoadScene(int index);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int index);

    // How many top-level object entries a load builds per frame.
    int objectsPerFrame = 64;

    Event<Scene*, LoadSceneMode> sceneLoaded;

    void BeginFrame() override;
    void Reset();

private:
    struct Load;  // the load in progress: its file parsed beside the frames, then built over them
    std::shared_ptr<AsyncOperation> Start(const std::string& name);
    void Advance(Load& load, bool allAtOnce);
    void Finish(Load& load);

    std::vector<std::string> _names;
    std::unique_ptr<Load> _load;
};

}  // namespace engine
