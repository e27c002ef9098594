#pragma once
// PNG files of rendered frames (screenshots).
#include <string>
#include <vector>

namespace engine {

// rgba: width × height × 4 bytes, rows top to bottom. False, with a reason, when it cannot write.
bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba, std::string* error = nullptr);

}  // namespace engine
