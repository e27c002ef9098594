/*
 * Keeps the entries in a vector for their order and each key's position in a hash map for quick
 * look-up. Every change has to keep the two in step.
 */
#include "savelib/EntryMap.h"

namespace savelib {

const std::string* EntryMap::Find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

bool EntryMap::Set(const std::string& key, std::string value) {
    auto [it, added] = index_.try_emplace(key, entries_.size());
    if (added) {
        entries_.emplace_back(key, std::move(value));
    } else {
        entries_[it->second].second = std::move(value);
    }
    return added;
}

bool EntryMap::Erase(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    const std::size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    // Later entries have moved down one place: erasing b from a, b, c takes c from 2 to 1.
    for (std::size_t i = at; i < entries_.size(); ++i) index_[entries_[i].first] = i;
    return true;
}

void EntryMap::Clear() {
    entries_.clear();
    index_.clear();
}

}  // namespace savelib
