/*
 * Keeps one process-wide table of 32 layer names and translates between names, indices and bit
 * masks. LoadFromContent checks the whole list before SetNames replaces the table, so a malformed
 * list throws and leaves the previous names in place.
 */
#include "engine/core/Layers.h"

#include <array>

#include "engine/core/Assets.h"
#include "engine/core/ContentJson.h"

namespace engine {

namespace {
std::array<std::string, LayerMask::kCount>& Names() {
    static std::array<std::string, LayerMask::kCount> names = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    return names;
}
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
    // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them,
    // slot 3 in the built-in table.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < kCount; ++i)
        if (names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return Names()[static_cast<std::size_t>(layer)];
}

namespace {
// Behaviours ask for their masks every frame: no list is built to answer.
template <typename Names>
int MaskOf(const Names& names) {
    unsigned mask = 0;
    for (const auto& n : names) {
        const int layer = LayerMask::NameToLayer(n);
        // Unknown names add no bit; with the built-in table, "Default" and "Water" give 1 | 16 =
        // 17.
        if (layer >= 0) mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}
}  // namespace

int LayerMask::GetMask(std::initializer_list<std::string> names) { return MaskOf(names); }

int LayerMask::GetMask(const std::vector<std::string>& names) { return MaskOf(names); }

void LayerMask::SetNames(const std::vector<std::string>& names) {
    auto& table = Names();
    // Cleared first so that a shorter list leaves no old names behind it.
    table.fill("");
    for (std::size_t i = 0; i < names.size() && i < table.size(); ++i) table[i] = names[i];
    if (table[0].empty()) table[0] = "Default";
}

void LayerMask::LoadFromContent() {
    if (!Assets::Exists("layers.json")) return;
    const json doc = ReadContentJson("layers.json");
    // Takes a bare list too; an object without "layers" falls through and fails the list check.
    const json& list = doc.is_object() && doc.contains("layers") ? doc["layers"] : doc;
    if (!list.is_array() || list.size() > kCount) throw ContentError("content/layers.json: field \"layers\": expected a list of at most 32 layer names");
    std::vector<std::string> names;
    for (const auto& n : list) {
        if (!n.is_string()) throw ContentError("content/layers.json: field \"layers\": expected layer names (strings), got " + DescribeJson(n));
        names.push_back(n.get<std::string>());
    }
    SetNames(names);
}

}  // namespace engine
