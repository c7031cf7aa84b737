#pragma once

#include "platform/scene/UiDocument.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class PictureCache;
class Properties;

// Turns the JSON of a template or scene file into a checked UiDocument. Everything a file can
// get wrong is found here: structure, unknown components and controllers, property types,
// pictures, paths of links and bindings.
class DocumentParser {
public:
    // Loads a nested template by name; throws TemplateError (the caller names the file and element).
    using NestedLoader = std::function<std::shared_ptr<const UiDocument>(
        const std::string& name, const std::string& file, const std::string& elementPath)>;

    DocumentParser(std::string file, PictureCache& pictures, NestedLoader nested);

    // expectedName: the name the file must declare (its file name); empty accepts any.
    std::shared_ptr<UiDocument> Parse(const nlohmann::json& json, UiDocumentKind kind,
                                      const std::string& expectedName);

    // Elements nested deeper than this are refused.
    static constexpr int MaxDepth = 64;

private:
    // A component's links (property, path) that must lead below its element.
    struct ComponentLinks {
        std::string Type;
        std::vector<std::pair<std::string, std::string>> Paths;
    };

    // An element and its subtree, in steps: the name it goes by, its identity (nested template,
    // name, tag, activity), its geometry, its components, its children, then the links of its
    // components, which need the subtree.
    ElementSpec ParseElement(const nlohmann::json& json, const std::string& parentPath, int depth);
    static std::string GuessPath(const nlohmann::json& json, const std::string& parentPath);
    void ParseIdentity(Properties& p, const std::string& guess, const std::string& parentPath,
                       ElementSpec& spec);
    void ParseGeometry(Properties& p, ElementSpec& spec);
    ComponentLinks ParseComponent(const nlohmann::json& entry, size_t index, Properties& element,
                                  ElementSpec& spec);
    void CheckLinksBelow(const ElementSpec& spec, const std::vector<ComponentLinks>& links,
                         const Properties& p) const;

    void ParseControllers(const nlohmann::json& json, UiDocument& document);
    ControllerSpec ParseController(const nlohmann::json& json, size_t index, const UiDocument& document);

    std::string file_;
    PictureCache& pictures_;
    NestedLoader nested_;
};

} // namespace platform
