#pragma once
// A multicast notification. Add returns a token for Remove; listeners added or removed while the
// event runs take effect from the next run.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    std::uint64_t Add(Listener listener) {
        _listeners.emplace_back(++_next, std::move(listener));
        return _next;
    }
    void Remove(std::uint64_t token) {
        for (auto& [id, fn] : _listeners)
            if (id == token) fn = nullptr;
    }
    void Invoke(Args... args) {
        const auto snapshot = _listeners;
        for (const auto& [id, fn] : snapshot)
            if (fn && IsLive(id)) fn(args...);
        std::erase_if(_listeners, [](const auto& l) { return !l.second; });
    }
    void Clear() { _listeners.clear(); }
    std::size_t size() const { return _listeners.size(); }

private:
    bool IsLive(std::uint64_t id) const {
        for (const auto& [i, fn] : _listeners)
            if (i == id) return static_cast<bool>(fn);
        return false;
    }
    std::vector<std::pair<std::uint64_t, Listener>> _listeners;
    std::uint64_t _next = 0;
};

}  // namespace engine
