#pragma once
// The 32 named layers, read from content/layers.json ("Default" is layer 0). Objects carry a layer
// number; masks are bit sets of layers.
#include <initializer_list>
#include <string>
#include <vector>

namespace engine {

class LayerMask {
public:
    static int NameToLayer(const std::string& name);  // −1 when no layer has that name
    static std::string LayerToName(int layer);
    static int GetMask(std::initializer_list<std::string> names);
    static int GetMask(const std::vector<std::string>& names);

    // Replaces the table (the content loader and tests call this).
    static void SetNames(const std::vector<std::string>& names);
    static void LoadFromContent();  // content/layers.json when present
    static constexpr int kCount = 32;
};

}  // namespace engine
