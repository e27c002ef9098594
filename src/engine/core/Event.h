#pragma once
// A multicast notification. Add returns a token for Remove; listeners added while the event runs
// take effect from the next run, listeners removed while it runs are not called again in it.
// Invoking copies nothing: an event raised every frame allocates nothing.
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
        // While running, the list being walked must not grow (or move): new ones wait.
        (_running > 0 ? _added : _listeners).push_back({++_next, std::move(listener), true});
        return _next;
    }
    void Remove(std::uint64_t token) {
        // Outside a run the entry goes at once: a listener added and removed over and over (a panel
        // shown and hidden) would otherwise pile up dead entries until the event next ran.
        if (_running == 0) {
            std::erase_if(_listeners, [token](const Entry& l) { return l.id == token; });
            return;
        }
        for (auto* list : {&_listeners, &_added})
            for (auto& l : *list)
                if (l.id == token) Drop(l);
    }
    void Invoke(Args... args) {
        struct Running {
            Event& e;
            explicit Running(Event& event) : e(event) { ++e._running; }
            ~Running() {
                if (--e._running == 0) e.Settle();
            }
        } running(*this);
        const std::size_t count = _listeners.size();
        for (std::size_t i = 0; i < count; ++i)
            if (_listeners[i].live) _listeners[i].fn(args...);
    }
    void Clear() {
        for (auto& l : _listeners) Drop(l);
        _added.clear();
        if (_running == 0) _listeners.clear();
    }
    std::size_t size() const { return _listeners.size() + _added.size(); }

private:
    struct Entry {
        std::uint64_t id;
        Listener fn;
        bool live;
    };
    // A listener that removes itself is still running: it is only marked, and freed after the run.
    void Drop(Entry& l) {
        l.live = false;
        if (_running == 0) l.fn = nullptr;
    }
    void Settle() {
        std::erase_if(_listeners, [](const Entry& l) { return !l.live; });
        for (auto& l : _added) _listeners.push_back(std::move(l));
        _added.clear();
    }
    std::vector<Entry> _listeners;
    std::vector<Entry> _added;
    std::uint64_t _next = 0;
    int _running = 0;
};

}  // namespace engine
