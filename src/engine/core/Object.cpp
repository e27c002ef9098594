#include "engine/core/Object.h"

namespace engine {

namespace {
std::uint64_t nextInstanceId = 1;
}

Object::Object() : _instanceId(nextInstanceId++), _link(std::make_shared<ObjectLink>()) {
    _link->target = this;
}

Object::~Object() { _link->target = nullptr; }

}  // namespace engine
