#pragma once
// Assets by path under content/ (materials, meshes, sounds, templates, …). Each asset kind registers
// a loader; an asset is loaded once and shared. Loaders report problems as ContentError.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/core/ContentError.h"

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;
    std::string path;  // under content/, as referenced
};

class Assets {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& path)>;

    template <typename T>
    static void RegisterLoader(std::function<std::shared_ptr<T>(const std::string& path)> loader) {
        Loaders()[std::type_index(typeid(T))] = [loader](const std::string& p) -> std::shared_ptr<Asset> { return loader(p); };
    }

    template <typename T>
    static std::shared_ptr<T> Load(const std::string& path) {
        auto asset = LoadAny(std::type_index(typeid(T)), path);
        auto typed = std::dynamic_pointer_cast<T>(asset);
        if (!typed) throw ContentError("content/" + path + ": not an asset of the expected kind");
        return typed;
    }

    // Registers an asset made in code (tests, procedural content) under a path.
    static void Put(const std::string& path, std::shared_ptr<Asset> asset);
    static void Clear();

    // The content folder every path is relative to.
    static const std::string& contentRoot();
    static void SetContentRoot(const std::string& root);
    static bool Exists(const std::string& path);
    static std::string FullPath(const std::string& path);

private:
    static std::shared_ptr<Asset> LoadAny(std::type_index type, const std::string& path);
    static std::unordered_map<std::type_index, Loader>& Loaders();
};

}  // namespace engine
