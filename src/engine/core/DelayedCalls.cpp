/*
 * Keeps a flat list of delayed calls and runs those that have come due. Add resolves the method
 * name through the owner's type info and stores an absolute due time; Cancel marks entries, and
 * RunDue collects the due ones, calls them in order and erases the marked ones at the end. The
 * list stores raw owner pointers and does not own the behaviours.
 */
#include "engine/core/DelayedCalls.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

namespace engine {

void DelayedCalls::Add(Behaviour* owner, std::string_view method, float delay, float repeat) {
    const TypeInfo* info = owner->typeInfo();
    const MethodInfo* m = info ? info->FindMethod(method) : nullptr;
    if (!m) {
        Log::Error("Trying to Invoke method: " + (info ? info->name : std::string("?")) + "." + std::string(method) + " couldn't be called.");
        return;
    }
    // A negative delay counts as zero. The order number settles ties between equal due times.
    _invokes.push_back({owner, m, Time::time + std::max(0.0f, delay), repeat, _order++});
}

void DelayedCalls::Cancel(Behaviour* owner, const std::string_view* method) {
    // Marked rather than erased, because RunDue may be holding indices into this list.
    for (auto& inv : _invokes)
        if (inv.owner == owner && (!method || inv.method->name == *method)) inv.cancelled = true;
}

bool DelayedCalls::IsInvoking(const Behaviour* owner, std::string_view method) const {
    for (const auto& inv : _invokes)
        if (!inv.cancelled && inv.owner == owner && inv.method->name == method) return true;
    return false;
}

void DelayedCalls::RunDue() {
    std::vector<std::size_t>& due = _due;
    due.clear();
    // The due set is fixed before the first call, so a call added during the pass waits for the
    // next RunDue.
    for (std::size_t i = 0; i < _invokes.size(); ++i)
        if (!_invokes[i].cancelled && _invokes[i].due <= Time::time + kTimeEpsilon) due.push_back(i);
    std::sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
        return _invokes[a].due != _invokes[b].due ? _invokes[a].due < _invokes[b].due : _invokes[a].order < _invokes[b].order;
    });
    for (std::size_t i : due) {
        // Copy: the call may add delayed calls and move the list.
        Invocation inv = _invokes[i];
        // An earlier call of this pass may have cancelled this one.
        if (_invokes[i].cancelled) continue;
        // Updated before the call, so a Cancel made inside it holds. The next time counts from the
        // due time, not from now: due 2.0, repeat 0.5, run at 2.1 gives 2.5.
        if (inv.repeat > 0.0f) _invokes[i].due += inv.repeat;
        else _invokes[i].cancelled = true;
        CallMethod(inv.owner, inv.method->name);
    }
    _invokes.erase(std::remove_if(_invokes.begin(), _invokes.end(), [](const Invocation& v) { return v.cancelled; }),
                   _invokes.end());
}

void DelayedCalls::Clear() { _invokes.clear(); }

}  // namespace engine
