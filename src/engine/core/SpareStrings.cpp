#include "engine/core/SpareStrings.h"

#include <vector>

namespace engine {

namespace {
// Room is made for the list once, so that keeping a string never allocates (Keep runs in
// destructors). Objects may still die after the thread's own store is gone (at exit): tGone,
// trivially destroyed, says so.
thread_local bool tGone = false;
struct Store {
    std::vector<std::string> strings;
    Store() { strings.reserve(SpareStrings::kKept); }
    ~Store() { tGone = true; }
};
thread_local Store tStore;
std::vector<std::string>& Kept() { return tStore.strings; }

// What a string holds without the heap (not a constant expression in every standard library).
const std::size_t kInPlace = std::string().capacity();
}  // namespace

void SpareStrings::Assign(std::string& into, std::string_view value) {
    if (value.size() > into.capacity() && !tGone) {
        auto& kept = Kept();
        // The smallest kept string that is large enough, so that long ones stay for long names.
        std::size_t best = kept.size();
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (kept[i].capacity() >= value.size() && (best == kept.size() || kept[i].capacity() < kept[best].capacity())) best = i;
        if (best < kept.size()) {
            into.swap(kept[best]);
            // The string taken out of into has no room of its own (it was too small), so nothing is lost.
            kept[best].swap(kept.back());
            kept.pop_back();
        }
    }
    into.assign(value);
}

void SpareStrings::Keep(std::string&& dying) noexcept {
    if (dying.capacity() <= kInPlace || tGone) return;
    auto& kept = Kept();
    if (kept.size() >= kKept) return;
    dying.clear();
    kept.push_back(std::move(dying));  // within the room made up front: no allocation, no throw
}

void SpareStrings::KeepRoom(std::size_t count, std::size_t length) {
    if (tGone) return;
    auto& kept = Kept();
    std::size_t roomy = 0;
    for (const std::string& s : kept)
        if (s.capacity() >= length) ++roomy;
    for (; roomy < count && kept.size() < kKept; ++roomy) {
        std::string s;
        s.reserve(length);
        kept.push_back(std::move(s));
    }
}

void SpareStrings::ReleaseKept() noexcept {
    if (tGone) return;
    auto& kept = Kept();
    kept.clear();
}

std::size_t SpareStrings::KeptCount() noexcept { return tGone ? 0 : Kept().size(); }

}  // namespace engine
