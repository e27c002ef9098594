#pragma once
// A template: a saved object tree (content/templates/NAME.json), kept as an inactive prototype
// outside every scene and copied by Instantiate.
#include "engine/core/Assets.h"

namespace engine {

class GameObject;

class Template : public Asset {
public:
    explicit Template(GameObject* root) : _root(root) {}
    GameObject* root() const { return _root; }

private:
    GameObject* _root;
};

}  // namespace engine
