/*
 * Finds templates and scenes by name, parses them once and shares the results from two maps. A
 * load checks that the name exists, reads the JSON and runs a DocumentParser, which calls back
 * into LoadNested for each template it meets inside; that goes through LoadTemplate again, so
 * nested templates land in the same map. The loading_ stack spans this recursion and stops cycles
 * and overlong chains. Documents given as text take the same parser but are kept only through
 * AddScene.
 */
#include "platform/scene/TemplateLibrary.h"

#include "platform/core/Failure.h"
#include "platform/core/Platform.h"
#include "platform/scene/DocumentParser.h"
#include "platform/scene/ElementPath.h"
#include "platform/scene/Instantiator.h"
#include "platform/scene/JsonText.h"
#include "platform/scene/TemplateError.h"

#include <algorithm>

namespace platform {

namespace fs = std::filesystem;

namespace {
const char* TemplatesFolder = "ui/templates";
const char* ScenesFolder = "ui/scenes";

// Serves both as the path below the assets folder and as the file name in messages: "UIDialog"
// gives "ui/templates/UIDialog.json".
std::string Label(const char* folder, std::string_view name) {
    return std::string(folder) + "/" + std::string(name) + ".json";
}

bool IsFile(const fs::path& path) {
    std::error_code ec;
    // The error_code overload makes a missing or unreachable path answer false instead of
    // throwing.
    return fs::is_regular_file(path, ec);
}
} // namespace

TemplateLibrary::TemplateLibrary(fs::path assetsDir)
    : assetsDir_(std::move(assetsDir)), pictures_(assetsDir_) {}

TemplateLibrary& TemplateLibrary::Current() {
    if (!Platform::HasCurrent()) {
        throw Failure("TemplateLibrary: no platform is running");
    }
    static std::unique_ptr<TemplateLibrary> library;
    const fs::path& assets = Platform::Current().GetPaths().AssetsDir;
    // Replacing the library destroys the old one, so a reference from an earlier call must not be
    // held across a change of folder.
    if (!library || library->AssetsDir() != assets) {
        library = std::make_unique<TemplateLibrary>(assets);
    }
    return *library;
}

bool TemplateLibrary::TemplateExists(std::string_view name) const {
    return IsSafeResourceName(name) && IsFile(assetsDir_ / Label(TemplatesFolder, name));
}

bool TemplateLibrary::SceneExists(std::string_view name) const {
    // Scenes added as text need neither a file nor the name check.
    return added_.contains(name) ||
           (IsSafeResourceName(name) && IsFile(assetsDir_ / Label(ScenesFolder, name)));
}

std::vector<std::string> TemplateLibrary::SceneNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a missing scenes folder yields an empty list. Added scenes without a
    // file are not listed.
    for (const auto& entry : fs::directory_iterator(assetsDir_ / ScenesFolder, ec)) {
        std::string name = entry.path().stem().string();
        if (entry.path().extension() == ".json" && SceneExists(name)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::shared_ptr<const UiDocument> TemplateLibrary::LoadTemplate(std::string_view name) {
    if (auto it = templates_.find(name); it != templates_.end()) {
        return it->second;
    }
    std::string label = Label(TemplatesFolder, name);
    if (!TemplateExists(name)) {
        throw TemplateError(label, "", "no template of this name");
    }
    auto document = Load(assetsDir_ / label, label, UiDocumentKind::Template, std::string(name));
    // Stored only after parsing succeeded, so a throw leaves no entry and the next call reads the
    // file again.
    templates_.emplace(std::string(name), document);
    return document;
}

std::shared_ptr<const UiDocument> TemplateLibrary::LoadScene(std::string_view name) {
    // Looking here before the disk is what lets an added scene win over a file of the same name.
    if (auto it = scenes_.find(name); it != scenes_.end()) {
        return it->second;
    }
    std::string label = Label(ScenesFolder, name);
    if (!SceneExists(name)) {
        throw TemplateError(label, "", "no scene of this name");
    }
    auto document = Load(assetsDir_ / label, label, UiDocumentKind::Scene, std::string(name));
    scenes_.emplace(std::string(name), document);
    return document;
}

std::shared_ptr<const UiDocument> TemplateLibrary::Load(const fs::path& path, const std::string& label,
                                                        UiDocumentKind kind, const std::string& name) {
    nlohmann::json json = ReadJsonFile(path, label);
    DocumentParser parser(
        label, pictures_,
        [this](const std::string& nested, const std::string& file, const std::string& elementPath) {
            return LoadNested(nested, file, elementPath);
        });
    return parser.Parse(json, kind, name);
}

std::shared_ptr<const UiDocument> TemplateLibrary::LoadNested(const std::string& name,
                                                              const std::string& file,
                                                              const std::string& elementPath) {
    // LoadTemplate does not push the outermost name, so a cycle can go round once more before it
    // is caught: loading A, which includes B, which includes A, throws when B comes up the second
    // time.
    if (std::find(loading_.begin(), loading_.end(), name) != loading_.end()) {
        throw TemplateError(file, elementPath, "template \"" + name + "\" includes itself");
    }
    // With 16 names open, a seventeenth is refused.
    if (loading_.size() >= MaxNesting) {
        throw TemplateError(file, elementPath,
                            "templates nested more than " + std::to_string(MaxNesting) + " deep");
    }
    // Checked here although LoadTemplate checks too, so that the error names the including file
    // and element and not just the missing template.
    if (!IsSafeResourceName(name) || !TemplateExists(name)) {
        throw TemplateError(file, elementPath, "unknown template \"" + name + "\"");
    }
    loading_.push_back(name);
    // Pops on return and on a throw alike; a name left behind would make a later nested use look
    // like a cycle.
    struct Pop {
        std::vector<std::string>& Stack;
        ~Pop() { Stack.pop_back(); }
    } pop{loading_};
    return LoadTemplate(name);
}

std::shared_ptr<const UiDocument> TemplateLibrary::ParseText(std::string_view json, const std::string& label,
                                                             UiDocumentKind kind) {
    nlohmann::json parsed = ParseJsonText(json, label);
    DocumentParser parser(
        label, pictures_,
        [this](const std::string& nested, const std::string& file, const std::string& elementPath) {
            return LoadNested(nested, file, elementPath);
        });
    return parser.Parse(parsed, kind, "");
}

std::shared_ptr<const UiDocument> TemplateLibrary::ParseTemplate(std::string_view json,
                                                                 const std::string& fileLabel) {
    return ParseText(json, fileLabel, UiDocumentKind::Template);
}

std::shared_ptr<const UiDocument> TemplateLibrary::ParseScene(std::string_view json,
                                                              const std::string& fileLabel) {
    return ParseText(json, fileLabel, UiDocumentKind::Scene);
}

void TemplateLibrary::AddScene(std::string_view json, const std::string& fileLabel) {
    // Parsed before anything is stored, so broken text leaves the library as it was.
    auto document = ParseScene(json, fileLabel);
    added_.insert(document->Name);
    // Assignment replaces a scene already loaded under this name, where emplace would keep the old
    // one.
    scenes_[document->Name] = document;
}

Element* TemplateLibrary::Instantiate(std::string_view name, Element& parent) {
    auto document = LoadTemplate(name);
    return Instantiator::Instantiate(*document, parent);
}

// Documents still held elsewhere stay valid through their shared pointers. Added scenes have to be
// added again.
void TemplateLibrary::Clear() {
    templates_.clear();
    scenes_.clear();
    added_.clear();
    pictures_.Clear();
}

} // namespace platform
