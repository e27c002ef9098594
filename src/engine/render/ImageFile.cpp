/*
 * Encodes RGBA pixels as PNG in memory, then hands the finished bytes to an atomic file write, so
 * encoding itself does not touch the target file.
 */
#include "engine/render/ImageFile.h"

#include <filesystem>

#include <stb_image_write.h>

#include "engine/platform/FileSystem.h"

namespace engine {

bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba, std::string* error) {
    // A longer buffer passes and its extra bytes are ignored; size_t keeps the product from
    // overflowing int.
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * std::size_t(height) * 4) {
        if (error) *error = "no picture to write";
        return false;
    }
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) fs::CreateDirectories(parent.string());
    std::string png;
    // stb may deliver the file in several pieces, so each is appended.
    const auto collect = [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size)); };
    if (!stbi_write_png_to_func(collect, &png, width, height, 4, rgba.data(), width * 4) || !fs::WriteFileAtomic(path, png)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace engine
