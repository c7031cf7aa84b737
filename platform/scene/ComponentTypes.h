#pragma once

#include "platform/gfx/Picture.h"
#include "platform/scene/Properties.h"
#include "platform/scene/UiDocument.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PictureCache;

// The properties of one component entry while its file loads, with what a reader may need
// beyond plain values: pictures from the packaged assets and paths to elements of the subtree.
class ComponentData : public Properties {
public:
    ComponentData(const nlohmann::json& object, std::string file, std::string elementPath, std::string type,
                  PictureCache& pictures);

    // A packaged picture by its path below the assets folder; loaded and decoded now, so a
    // missing or broken picture is reported with the file. Null when the key is absent.
    PicturePtr Picture(const std::string& key);
    // A path (relative to the component's element) that must exist once the subtree is built;
    // checked when the element's children have been read. Returns the path as written.
    std::optional<std::string> ElementLink(const std::string& key);
    std::optional<std::vector<std::string>> ElementLinks(const std::string& key);

    const std::vector<std::pair<std::string, std::string>>& RequiredPaths() const { return required_; }

private:
    PictureCache& pictures_;
    std::vector<std::pair<std::string, std::string>> required_; // key, path
};

// Reads a component entry and returns the builder that adds the component. Readers throw
// TemplateError (through ComponentData) for anything wrong.
using ComponentReader = std::function<ComponentBuilder(ComponentData&)>;

// The component types template files may name, by type name. The platform's own components
// (Image, Text, Button, OpacityGroup, layout groups, scroll views, ...) are registered on first
// use; others can be added. Controllers with bound fields are a separate registry (Controllers).
class ComponentTypes {
public:
    // A new registration replaces an old one of the same name.
    static void Register(std::string name, ComponentReader reader);
    static const ComponentReader* Find(std::string_view name);
    static std::vector<std::string> Names();

private:
    static std::map<std::string, ComponentReader, std::less<>>& Readers();
};

// Decoded packaged pictures by asset path, shared by the files of one library.
class PictureCache {
public:
    explicit PictureCache(std::filesystem::path assetsDir) : assetsDir_(std::move(assetsDir)) {}
    // Throws platform::Failure for an unsafe path or a missing or undecodable file.
    PicturePtr Get(const std::string& assetPath);
    void Clear() { pictures_.clear(); }

private:
    std::filesystem::path assetsDir_;
    std::map<std::string, PicturePtr> pictures_;
};

} // namespace platform
