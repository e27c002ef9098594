#pragma once
// A key-remapping table in a form that reads from JSON:
// {"DataDictionary": [{"Key": "old", "Value": "new"}, ...]}

#include "savelib/EntryMap.h"

#include <optional>
#include <string>
#include <vector>

namespace savelib {

struct PseudoKVPair {
    std::string Key;
    std::string Value;

    // Logs the pair as "key:value" through the store's log.
    PseudoKVPair(std::string key, std::string value);
};

class PseudoDictionary {
public:
    std::vector<PseudoKVPair> DataDictionary;

    void Add(PseudoKVPair entry) { DataDictionary.push_back(std::move(entry)); }
    void Clear() { DataDictionary.clear(); }

    // One entry per pair, in list order; nullopt (with `error` set) when a key repeats.
    static std::optional<EntryMap> ConvertToDictionary(const PseudoDictionary& pseudoDictionary, std::string* error = nullptr);
    // nullopt (with `error` set) unless the text is such an object.
    static std::optional<PseudoDictionary> FromJson(const std::string& text, std::string* error = nullptr);
};

}  // namespace savelib
