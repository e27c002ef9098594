#pragma once
// Base of every scene object and component, and the weak reference that game code holds to them.
//
// Ownership: objects are owned by the engine (scenes own game objects, game objects own their
// components). Nothing is freed by hand. A Ref<T> never keeps its target alive; it tests false once
// the target has been destroyed, so code tests a reference before use.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

namespace engine {

class Object;

// Shared by an object and every reference to it; the object clears it as it dies.
struct ObjectLink {
    Object* target = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint64_t GetInstanceID() const { return _instanceId; }
    // True from the call to Destroy until the object is gone at the end of the frame.
    bool IsDestroyRequested() const { return _destroyRequested; }

    // Made at the first Ref to this object and kept to its end, so every Ref to it shares one link.
    // Most of a level's objects (its pools' pieces, their transforms and components) are never
    // referred to by a Ref, and a link is a heap block of its own.
    const std::shared_ptr<ObjectLink>& Link() const;
    // Spare blocks for count links made while a level runs (a first Ref to an object, or its
    // destruction), so that a steady frame takes none from the heap.
    static void KeepRoomForLinks(std::size_t count);

    // Objects and components of copies made while a level runs (effects, power-up visuals) come and
    // go every few frames: their memory is kept by size and handed out again (engine::RecycledBlocks).
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }
    static void operator delete(void* object, std::size_t size, std::align_val_t alignment) noexcept { ::operator delete(object, size, alignment); }

protected:
    friend class World;
    bool _destroyRequested = false;
    // Set by Behaviour's constructor: activation and destruction walk thousands of components and
    // tell the behaviours among them by this instead of a cast (it fits beside the flag above).
    bool _isBehaviour = false;

private:
    std::uint64_t _instanceId;
    mutable std::shared_ptr<ObjectLink> _link;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _link(target ? target->Link() : nullptr) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : _link(other.RawLink()) {}

    T* Get() const { return _link && _link->target ? static_cast<T*>(_link->target) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { _link.reset(); }

    const std::shared_ptr<ObjectLink>& RawLink() const { return _link; }

private:
    std::shared_ptr<ObjectLink> _link;
};

}  // namespace engine
