/*
 * Keeps the settings in memory as one JSON object and writes them back on request. The constructor
 * fills the object from the file, the getters and setters work on that copy alone, and Flush saves
 * it. The setters mark the store dirty, which is what makes Flush write.
 */
#include "savelib/JsonSettingsFile.h"

#include <nlohmann/json.hpp>

#include "savelib/FileIo.h"

namespace savelib {

struct JsonSettingsFile::Values {
    nlohmann::json doc = nlohmann::json::object();
};

// Defined here because unique_ptr needs the complete Values type to delete it.
JsonSettingsFile::~JsonSettingsFile() = default;

JsonSettingsFile::JsonSettingsFile(std::filesystem::path path, std::string* loadError)
    : path_(std::move(path)), values_(std::make_unique<Values>()) {
    if (!FileIo::Exists(path_)) return;
    std::string error;
    auto bytes = FileIo::Read(path_, &error);
    if (bytes) {
        // With exceptions off, malformed text yields a discarded value, which also fails the
        // is_object test below.
        auto doc = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, /*allow_exceptions=*/false);
        if (doc.is_object()) {
            values_->doc = std::move(doc);
            return;
        }
        error = path_.string() + " is not a JSON object";
    }
    // Reached after a failed read or a failed parse; values_ still holds its initial empty object.
    if (loadError) *loadError = error;
}

bool JsonSettingsFile::HasKey(const std::string& key) const { return values_->doc.contains(key); }

int JsonSettingsFile::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_->doc.find(key);
    return it != values_->doc.end() && it->is_number_integer() ? it->get<int>() : defaultValue;
}

void JsonSettingsFile::SetInt(const std::string& key, int value) {
    values_->doc[key] = value;
    dirty_ = true;
}

std::string JsonSettingsFile::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values_->doc.find(key);
    return it != values_->doc.end() && it->is_string() ? it->get<std::string>() : defaultValue;
}

void JsonSettingsFile::SetString(const std::string& key, const std::string& value) {
    values_->doc[key] = value;
    dirty_ = true;
}

bool JsonSettingsFile::Flush() {
    if (!dirty_) return true;
    // The replace handler substitutes invalid UTF-8 in a stored string, where the default handler
    // would throw.
    const std::string text = values_->doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::string error;
    if (!FileIo::WriteAtomic(path_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), &error)) {
        // dirty_ stays set, so a later Flush tries the write again.
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace savelib
