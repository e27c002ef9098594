#pragma once
// Damage for content-loader robustness tests: one value somewhere in a document replaced by a
// value of another kind, chosen by a seeded generator so every run damages the same way.
#include <nlohmann/json.hpp>

#include <initializer_list>
#include <random>
#include <vector>

namespace testsupport {

inline void ReplaceRandomValue(nlohmann::json& doc, std::mt19937& rng, const std::vector<nlohmann::json>& replacements) {
    std::vector<nlohmann::json*> nodes;
    std::vector<nlohmann::json*> stack{&doc};
    while (!stack.empty()) {
        nlohmann::json* n = stack.back();
        stack.pop_back();
        nodes.push_back(n);
        if (n->is_structured())
            for (auto& child : *n) stack.push_back(&child);
    }
    *nodes[std::uniform_int_distribution<std::size_t>(0, nodes.size() - 1)(rng)] =
        replacements[std::uniform_int_distribution<std::size_t>(0, replacements.size() - 1)(rng)];
}

}  // namespace testsupport
