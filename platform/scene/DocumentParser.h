#pragma once

#include "platform/scene/UiDocument.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace platform {

class PictureCache;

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
    ElementSpec ParseElement(const nlohmann::json& json, const std::string& parentPath, int depth);
    void ParseControllers(const nlohmann::json& json, UiDocument& document);

    std::string file_;
    PictureCache& pictures_;
    NestedLoader nested_;
};

} // namespace platform
