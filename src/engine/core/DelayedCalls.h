#pragma once
// Delayed calls of a behaviour's reflected methods by name (Invoke, InvokeRepeating): due after a
// delay of game time, run in order of due time and then of request, cancelled by name or all at
// once. Owned and driven by the World.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Behaviour;
struct MethodInfo;

class DelayedCalls {
public:
    // An unknown method is logged as an error and not queued.
    void Add(Behaviour* owner, std::string_view method, float delay, float repeat);
    // method null: every call of the owner.
    void Cancel(Behaviour* owner, const std::string_view* method);
    bool IsInvoking(const Behaviour* owner, std::string_view method) const;
    // Runs the calls that are due at the current game time.
    void RunDue();
    void Clear();
    // Room for this many queued calls without growing the lists.
    void KeepRoom(std::size_t calls) {
        _invokes.reserve(calls);
        _due.reserve(calls);
    }

private:
    static constexpr double kTimeEpsilon = 1e-9;
    struct Invocation {
        Behaviour* owner;
        const MethodInfo* method;  // in the owner's method table, which lives as long as the program
        double due;
        float repeat;
        std::uint64_t order;
        bool cancelled = false;
    };
    std::vector<Invocation> _invokes;
    std::vector<std::size_t> _due;  // kept between frames
    std::uint64_t _order = 0;
};

}  // namespace engine
