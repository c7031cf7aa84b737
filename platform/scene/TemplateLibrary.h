#pragma once

#include "platform/scene/PictureCache.h"
#include "platform/scene/UiDocument.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Element;

// The UI templates and scenes of an assets folder: "ui/templates/<Name>.json" (one template per
// file, named after it) and "ui/scenes/<name>.json". Files are loaded and checked on first use
// and kept. Failures throw TemplateError naming the file and the element path. Main thread only.
class TemplateLibrary {
public:
    explicit TemplateLibrary(std::filesystem::path assetsDir);

    // The library of the current platform's assets folder, made on first use and remade when
    // that folder changes. Throws platform::Failure when no platform is current.
    static TemplateLibrary& Current();

    const std::filesystem::path& AssetsDir() const { return assetsDir_; }

    bool TemplateExists(std::string_view name) const;
    bool SceneExists(std::string_view name) const;
    // The names of the folder's scenes, sorted.
    std::vector<std::string> SceneNames() const;

    std::shared_ptr<const UiDocument> LoadTemplate(std::string_view name);
    std::shared_ptr<const UiDocument> LoadScene(std::string_view name);

    // A template from JSON text that is not a file of the folder (its nested templates still
    // come from the folder); not kept. fileLabel names it in messages.
    std::shared_ptr<const UiDocument> ParseTemplate(std::string_view json, const std::string& fileLabel);
    std::shared_ptr<const UiDocument> ParseScene(std::string_view json, const std::string& fileLabel);

    // Makes a scene from JSON text loadable under its own name, as if it were a file of the folder
    // (it wins over a file of that name); kept until Clear. Tests stand in for scenes this way.
    void AddScene(std::string_view json, const std::string& fileLabel);

    // A picture of the packaged assets by its path below the folder ("Projects/Velmorin/logo.png"),
    // decoded on first use and kept. Throws platform::Failure for an unsafe path or a missing or
    // undecodable file.
    PicturePtr Picture(const std::string& assetPath) { return pictures_.Get(assetPath); }

    // Builds the template as the last child of parent and returns the new root (its controllers
    // already bound; they wake once the root is active in the hierarchy).
    Element* Instantiate(std::string_view name, Element& parent);

    // Forgets loaded files and pictures, so changed files are read again.
    void Clear();

    // Chains of nested templates deeper than this are refused.
    static constexpr size_t MaxNesting = 16;

private:
    std::shared_ptr<const UiDocument> LoadNested(const std::string& name, const std::string& file,
                                                 const std::string& elementPath);
    std::shared_ptr<const UiDocument> Load(const std::filesystem::path& path, const std::string& label,
                                           UiDocumentKind kind, const std::string& name);
    std::shared_ptr<const UiDocument> ParseText(std::string_view json, const std::string& label,
                                                UiDocumentKind kind);

    std::filesystem::path assetsDir_;
    PictureCache pictures_;
    std::map<std::string, std::shared_ptr<const UiDocument>, std::less<>> templates_;
    std::map<std::string, std::shared_ptr<const UiDocument>, std::less<>> scenes_;
    std::set<std::string, std::less<>> added_; // scenes given as text
    std::vector<std::string> loading_;         // templates being loaded, outermost first
};

// The templates of the current platform's assets, by name:
//   Element* dialog = Templates::Instantiate("UIDialog", *canvas);
class Templates {
public:
    static Element* Instantiate(std::string_view name, Element& parent) {
        return TemplateLibrary::Current().Instantiate(name, parent);
    }
    static bool Exists(std::string_view name) { return TemplateLibrary::Current().TemplateExists(name); }
    static std::shared_ptr<const UiDocument> Load(std::string_view name) {
        return TemplateLibrary::Current().LoadTemplate(name);
    }
};

} // namespace platform
