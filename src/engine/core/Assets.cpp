/*
 * Resolves an asset by path and type, looking first at assets put in by code, then at the cache,
 * and last at the loader registered for the type. A loaded asset is cached and shared, so later
 * requests get the same object without running the loader. Clear empties both stores but leaves
 * the loaders and the content root in place.
 */
#include "engine/core/Assets.h"

#include <filesystem>
#include <map>

#include "engine/core/ContentJson.h"
#include "engine/platform/FileSystem.h"

namespace engine {

namespace {
// The type is part of the key, so one path can be loaded as two kinds without a clash.
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>>& Cache() {
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache;
    return cache;
}
std::map<std::string, std::shared_ptr<Asset>>& Puts() {
    static std::map<std::string, std::shared_ptr<Asset>> puts;
    return puts;
}
std::string& Root() {
    static std::string root = "content";
    return root;
}
}  // namespace

std::unordered_map<std::type_index, Assets::Loader>& Assets::Loaders() {
    static std::unordered_map<std::type_index, Loader> loaders;
    return loaders;
}

void Assets::Put(const std::string& path, std::shared_ptr<Asset> asset) {
    asset->path = path;
    Puts()[path] = std::move(asset);
}

void Assets::Clear() {
    Cache().clear();
    Puts().clear();
}

const std::string& Assets::contentRoot() { return Root(); }
void Assets::SetContentRoot(const std::string& root) { Root() = root; }

std::string Assets::FullPath(const std::string& path) { return (std::filesystem::path(Root()) / path).string(); }

bool Assets::Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(FullPath(path), ec);
}

std::shared_ptr<Asset> Assets::LoadAny(std::type_index type, const std::string& path) {
    // The type is not compared here; the cast in Load catches a put asset of the wrong kind.
    if (auto it = Puts().find(path); it != Puts().end()) return it->second;
    auto key = std::make_pair(type, path);
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    auto loader = Loaders().find(type);
    if (loader == Loaders().end()) throw ContentError("content/" + path + ": no loader for this kind of asset");
    std::shared_ptr<Asset> asset;
    try {
        asset = loader->second(path);
    } catch (const json::exception& e) {
        // A value of an unexpected kind that a reader's own checks let through.
        throw ContentError("content/" + path + ": " + e.what());
    }
    asset->path = path;
    // A loader that threw never gets this far, so a failed load is tried again on the next
    // request.
    Cache()[key] = asset;
    return asset;
}

}  // namespace engine
