/*
 * Turns a JSON text into a key-remapping table in two steps: FromJson checks the shape and
 * collects the pairs in list order, then ConvertToDictionary builds the map. Repeated keys pass
 * the first step and are refused in the second, so a caller needs both results before it trusts a
 * table.
 */
#include "savelib/PseudoDictionary.h"

#include "savelib/Quillvault.h"

#include <nlohmann/json.hpp>

namespace savelib {

PseudoKVPair::PseudoKVPair(std::string key, std::string value) : Key(std::move(key)), Value(std::move(value)) {
    // The members are read here because the parameters have already been moved from.
    Quillvault::LogLine(LogLevel::Info, Key + ":" + Value);
}

std::optional<EntryMap> PseudoDictionary::ConvertToDictionary(const PseudoDictionary& pseudoDictionary, std::string* error) {
    EntryMap map;
    for (const PseudoKVPair& pair : pseudoDictionary.DataDictionary) {
        if (!map.Set(pair.Key, pair.Value)) {
            if (error) *error = "the key " + pair.Key + " occurs twice";
            return std::nullopt;
        }
    }
    return map;
}

std::optional<PseudoDictionary> PseudoDictionary::FromJson(const std::string& text, std::string* error) {
    auto fail = [error](std::string message) -> std::optional<PseudoDictionary> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return fail("not valid JSON");
    if (!doc.is_object()) return fail("not a JSON object");
    PseudoDictionary result;
    auto list = doc.find("DataDictionary");
    // A missing list is an empty table, not an error; a malformed entry, by contrast, refuses the
    // whole text.
    if (list == doc.end()) return result;
    if (!list->is_array()) return fail("DataDictionary is not an array");
    for (const auto& item : *list) {
        if (!item.is_object()) return fail("a DataDictionary entry is not an object");
        auto key = item.find("Key");
        auto value = item.find("Value");
        if (key == item.end() || value == item.end() || !key->is_string() || !value->is_string()) {
            return fail("a DataDictionary entry lacks the string members Key and Value");
        }
        result.Add(PseudoKVPair(key->get<std::string>(), value->get<std::string>()));
    }
    return result;
}

}  // namespace savelib
