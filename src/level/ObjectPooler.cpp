/*
 * Awake turns the serialized pool lists into one dictionary of queues keyed by tag, and
 * SpawnFromPool serves from that dictionary alone. Tags are therefore shared by all the lists and
 * must be unique across them. A spawn takes the front object, moves the ring on, then activates,
 * places and notifies the object. Awake has to run before the first spawn, since until then each
 * tag is reported as unknown.
 */
#include "level/ObjectPooler.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "level/IPooledObject.h"

namespace game {

using namespace engine;

void ObjectPooler::Pool::Describe(Schema<Pool>& s) {
    s.Field("tag", &Pool::tag);
    s.Field("templateObject", &Pool::templateObject);
    s.Field("size", &Pool::size);
}

void ObjectPooler::Describe(Schema<ObjectPooler>& s) {
    s.Field("leftSegmentPools", &ObjectPooler::leftSegmentPools);
    s.Field("middleSegmentPools", &ObjectPooler::middleSegmentPools);
    s.Field("rightSegmentPools", &ObjectPooler::rightSegmentPools);
    s.Field("leftRightSegmentPools", &ObjectPooler::leftRightSegmentPools);
    s.Field("rampSegmentPools", &ObjectPooler::rampSegmentPools);
    s.Field("emptySegmentPools", &ObjectPooler::emptySegmentPools);
    s.Field("barrierPools", &ObjectPooler::barrierPools);
    s.Field("sceneryPools", &ObjectPooler::sceneryPools);
}
REGISTER_BEHAVIOUR(ObjectPooler);

void ObjectPooler::Awake() {
    // A pooler that is already being destroyed gives up its place here, so Instance does not stay
    // tied to it.
    if (!Instance || Instance->IsDestroyRequested()) Instance = this;
    _pooledObjectsParent = GameObject::Create("Pool Objects Parent");
    poolDictionary.clear();
    // A repeated tag ends the creation there: the later lists stay unbuilt.
    for (const auto* list : {&leftSegmentPools, &middleSegmentPools, &rightSegmentPools, &leftRightSegmentPools,
                             &rampSegmentPools, &emptySegmentPools, &barrierPools, &sceneryPools})
        if (!InitPoolList(*list)) return;
}

bool ObjectPooler::InitPoolList(const std::vector<Pool>& objectPools) {
    for (const Pool& pool : objectPools) {
        if (poolDictionary.contains(pool.tag)) {
            Log::Error("ObjectPooler on \"" + gameObject()->name + "\": the pool tag \"" + pool.tag +
                       "\" is used twice; the pools from there on are not built.");
            return false;
        }
        Queue queue;
        // The clamp matters because a negative size cast to size_t would become a huge
        // reservation.
        queue.items.reserve(static_cast<std::size_t>(std::max(0, pool.size)));
        if (!pool.templateObject && pool.size > 0)
            Log::Error("ObjectPooler on \"" + gameObject()->name + "\": the pool \"" + pool.tag +
                       "\" has no template; it hands nothing out.");
        for (int i = 0; pool.templateObject && i < pool.size; ++i) {
            GameObject* copy = Instantiate(pool.templateObject.Get());
            copy->SetActive(false);
            copy->transform()->SetParent(_pooledObjectsParent ? _pooledObjectsParent->transform() : nullptr, true);
            queue.items.emplace_back(copy);
        }
        // A pool without a template or with size 0 still registers its tag. A later spawn then
        // reports it as empty rather than unknown, and a second use of the tag is still caught as
        // a repeat.
        poolDictionary.emplace(pool.tag, std::move(queue));
    }
    return true;
}

GameObject* ObjectPooler::SpawnFromPool(const std::string& tag, vec3 position, quat rotation) {
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end()) {
        Log::Warning("Pool with tag, " + tag + ", doesn't exist.");
        return nullptr;
    }
    auto& queue = it->second;
    // A piece destroyed by someone else never comes back: it leaves the queue instead of being
    // handed out as a dead reference.
    while (!queue.empty() && (!queue.front() || queue.front()->IsDestroyRequested())) queue.DropFront();
    if (queue.empty()) {
        // insert yields true only for a tag not yet in the set, which limits the error to the
        // first failed spawn of that tag.
        if (_reportedEmpty.insert(tag).second)
            Log::Error("ObjectPooler on \"" + gameObject()->name + "\": the pool \"" + tag +
                       "\" holds no objects; nothing is placed for it.");
        return nullptr;
    }
    // The pointer is taken before Rotate, because afterwards front() is already the next object.
    // With 3 objects the head runs 0, 1, 2, 0, so the fourth spawn returns the first object again
    // and moves it, even if it is still on the slope.
    GameObject* go = queue.front().Get();
    queue.Rotate();

    // Activation comes before OnObjectSpawn, so the callback finds the object already switched on
    // and placed.
    go->SetActive(true);
    go->transform()->SetPositionAndRotation(position, rotation);
    if (_pooledObjectsParent && go->transform()->parent() != _pooledObjectsParent->transform())
        go->transform()->SetParent(_pooledObjectsParent->transform(), true);
    // The search stops at the first component that implements IPooledObject; a second one on the
    // same object is not told about the spawn.
    for (const auto& c : go->components())
        if (auto* pooled = dynamic_cast<IPooledObject*>(c.get())) {
            pooled->OnObjectSpawn();
            break;
        }
    return go;
}

}  // namespace game
