#include "engine/core/Object.h"

#include "engine/core/RecycledBlocks.h"

namespace engine {

namespace {
std::uint64_t nextInstanceId = 1;

// The address sanitizer finds a use after free only in memory that goes back to the heap.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif
// The recycled block a link takes (the shared pointer's own block around the link): what
// KeepRoomForLinks keeps spares of. Known from the first link made, which a scene's load makes.
std::size_t linkBlockBytes = 0;

template <typename T>
struct LinkAllocator : RecycledAllocator<T> {
    LinkAllocator() noexcept = default;
    template <typename U> LinkAllocator(const LinkAllocator<U>&) noexcept {}
    template <typename U> struct rebind { using other = LinkAllocator<U>; };
    T* allocate(std::size_t n) {
        linkBlockBytes = n * sizeof(T);
        return RecycledAllocator<T>::allocate(n);
    }
};
}  // namespace

void* Object::operator new(std::size_t size) { return kRecycle ? RecycledBlocks::Allocate(size) : ::operator new(size); }

void Object::operator delete(void* object, std::size_t size) noexcept {
    if (kRecycle) RecycledBlocks::Release(object, size);
    else ::operator delete(object, size);
}

Object::Object() : _instanceId(nextInstanceId++) {}

const std::shared_ptr<ObjectLink>& Object::Link() const {
    if (!_link) {
        _link = std::allocate_shared<ObjectLink>(LinkAllocator<ObjectLink>());
        _link->target = const_cast<Object*>(this);
    }
    return _link;
}

void Object::KeepRoomForLinks(std::size_t count) {
    if (linkBlockBytes) RecycledBlocks::KeepSpare(linkBlockBytes, count);
}

Object::~Object() {
    if (_link) _link->target = nullptr;
}

}  // namespace engine
