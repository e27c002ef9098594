#pragma once
// Makes every level piece once, when the scene starts, and hands the same objects out again by tag,
// strictly in turn (first in, first out): generating the slope never creates or destroys objects.
// Pool sizes are scene data and must exceed the number of pieces of a tag alive at once; the pool
// never asks whether a piece is still in use.
//
// Ownership: the copies belong to the scene, under the "Pool Objects Parent" object the pooler makes.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class ObjectPooler : public engine::Behaviour {
public:
    struct Pool {
        static void Describe(engine::Schema<Pool>& s);
        std::string tag;
        engine::Ref<engine::GameObject> templateObject;
        int size = 0;
    };

    // First in, first out over a fixed ring: a spawn moves the front to the back by advancing the
    // head, so handing out never allocates.
    struct Queue {
        std::vector<engine::Ref<engine::GameObject>> items;  // every object of the pool, in ring order
        std::size_t head = 0;

        std::size_t size() const { return items.size(); }
        bool empty() const { return items.empty(); }
        const engine::Ref<engine::GameObject>& front() const { return items[head]; }
        const engine::Ref<engine::GameObject>& back() const { return items[(head + items.size() - 1) % items.size()]; }
        // The i-th object in queue order (0 is the front).
        const engine::Ref<engine::GameObject>& operator[](std::size_t i) const { return items[(head + i) % items.size()]; }
        auto begin() const { return items.begin(); }
        auto end() const { return items.end(); }
        void Rotate() { head = (head + 1) % items.size(); }
        void DropFront() {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(head));
            if (head >= items.size()) head = 0;
        }
    };

    static void Describe(engine::Schema<ObjectPooler>& s);

    // The first pooler wins; a later one still builds its own pools.
    static inline engine::Ref<ObjectPooler> Instance;

    engine::Ref<engine::GameObject> _pooledObjectsParent;
    std::vector<Pool> leftSegmentPools;
    std::vector<Pool> middleSegmentPools;
    std::vector<Pool> rightSegmentPools;
    std::vector<Pool> leftRightSegmentPools;
    std::vector<Pool> rampSegmentPools;
    std::vector<Pool> emptySegmentPools;
    std::vector<Pool> barrierPools;
    std::vector<Pool> sceneryPools;
    std::unordered_map<std::string, Queue> poolDictionary;

    // The next object of the tag's pool, active and placed, or null (with one warning line) when the
    // tag has no pool or its pool holds nothing that still exists.
    engine::GameObject* SpawnFromPool(const std::string& tag, engine::vec3 position, engine::quat rotation);
    // False once a repeated tag stopped the creation.
    bool InitPoolList(const std::vector<Pool>& objectPools);

    void Awake() override;

private:
    // Tags already reported as empty, so a level that keeps asking logs the fault once.
    std::unordered_set<std::string> _reportedEmpty;
};

}  // namespace game
