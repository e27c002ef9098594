#pragma once
// String-to-string map that enumerates in insertion order, the way the save file lists entries.
// Replacing a value keeps its place; removing an entry closes the gap.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace savelib {

class EntryMap {
public:
    using Entry = std::pair<std::string, std::string>;

    bool Contains(const std::string& key) const { return index_.count(key) != 0; }
    // Null when absent. Invalidated by the next change.
    const std::string* Find(const std::string& key) const;
    // Returns true when the key was new.
    bool Set(const std::string& key, std::string value);
    bool Erase(const std::string& key);
    void Clear();

    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    // Same entries in the same order.
    bool operator==(const EntryMap& other) const { return entries_ == other.entries_; }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace savelib
