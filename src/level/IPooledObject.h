#pragma once
// What a pooled piece does each time the pool hands it out again, after it has been activated and
// placed: put itself back in order (re-arm coins, come back into play).
namespace game {

class IPooledObject {
public:
    virtual ~IPooledObject() = default;
    virtual void OnObjectSpawn() = 0;
};

}  // namespace game
