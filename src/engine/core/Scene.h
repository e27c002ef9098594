#pragma once
// A loaded scene: a name, its index in the scene list and its root objects in hierarchy order.
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    Scene(std::string name, int buildIndex) : _name(std::move(name)), _buildIndex(buildIndex) {}
    const std::string& name() const { return _name; }
    int buildIndex() const { return _buildIndex; }
    bool isLoaded() const { return _loaded; }
    const std::vector<GameObject*>& GetRootGameObjects() const { return _roots; }

private:
    friend class World;
    friend class GameObject;
    friend class Transform;
    std::string _name;
    int _buildIndex;
    bool _loaded = false;
    std::vector<GameObject*> _roots;
};

}  // namespace engine
