#include "platform/scene/DocumentParser.h"

#include "platform/scene/ComponentTypes.h"
#include "platform/scene/Controllers.h"
#include "platform/scene/ElementPath.h"
#include "platform/scene/Properties.h"
#include "platform/scene/TemplateError.h"

namespace platform {

namespace {
bool ValidName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.front() != '#';
}

std::string Join(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}
} // namespace

DocumentParser::DocumentParser(std::string file, PictureCache& pictures, NestedLoader nested)
    : file_(std::move(file)), pictures_(pictures), nested_(std::move(nested)) {}

std::shared_ptr<UiDocument> DocumentParser::Parse(const nlohmann::json& json, UiDocumentKind kind,
                                                  const std::string& expectedName) {
    auto document = std::make_shared<UiDocument>();
    document->Kind = kind;
    document->File = file_;
    const char* what = kind == UiDocumentKind::Template ? "template" : "scene";
    Properties top(json, file_, "", std::string(what) + " file");
    if (auto format = top.Int("format"); format && *format != 1) {
        top.Fail("unsupported format " + std::to_string(*format) + " (this program reads format 1)");
    }
    auto name = top.String(what);
    if (!name || name->empty()) {
        top.Fail(std::string("missing \"") + what + "\": the " + what + "'s name");
    }
    if (!expectedName.empty() && *name != expectedName) {
        top.Fail(std::string("declares ") + what + " \"" + *name + "\" but its file is named after \"" +
                 expectedName + "\"");
    }
    document->Name = *name;

    if (kind == UiDocumentKind::Template) {
        const nlohmann::json* root = top.Raw("root");
        if (root == nullptr) {
            top.Fail("missing \"root\": the template's root element");
        }
        document->Elements.push_back(ParseElement(*root, "", 0));
    } else {
        const nlohmann::json* elements = top.Raw("elements");
        if (elements != nullptr) {
            if (!elements->is_array()) {
                top.Fail("\"elements\" must be a list of elements");
            }
            for (const auto& element : *elements) {
                document->Elements.push_back(ParseElement(element, "", 0));
            }
        }
    }
    if (const nlohmann::json* controllers = top.Raw("controllers")) {
        ParseControllers(*controllers, *document);
    }
    top.Finish();
    return document;
}

ElementSpec DocumentParser::ParseElement(const nlohmann::json& json, const std::string& parentPath,
                                         int depth) {
    if (depth >= MaxDepth) {
        throw TemplateError(file_, parentPath, "elements nested deeper than " + std::to_string(MaxDepth));
    }
    ElementSpec spec;
    // Name the element in messages as soon as its name is known.
    std::string guess = parentPath.empty() ? "" : parentPath + "/?";
    if (json.is_object()) {
        if (auto it = json.find("name"); it != json.end() && it->is_string()) {
            guess = Join(parentPath, it->get<std::string>());
        } else if (auto t = json.find("template"); t != json.end() && t->is_string()) {
            guess = Join(parentPath, t->get<std::string>());
        }
    }
    Properties p(json, file_, guess, "element");

    if (auto templateName = p.String("template")) {
        spec.Nested = nested_(*templateName, file_, guess);
        if (!spec.Nested || spec.Nested->Kind != UiDocumentKind::Template || spec.Nested->Elements.empty()) {
            p.Fail("\"" + *templateName + "\" is not a template");
        }
    }
    if (auto name = p.String("name")) {
        if (!ValidName(*name)) {
            p.Fail("element name \"" + *name + "\" must not be empty, hold \"/\" or start with \"#\"");
        }
        spec.Name = *name;
    } else if (!spec.Nested) {
        p.Fail("an element needs a \"name\"");
    }
    spec.Path = Join(parentPath, spec.EffectiveName());

    spec.Tag = p.String("tag");
    spec.Active = p.Bool("active");
    if (const nlohmann::json* anchors = p.Raw("anchors")) {
        Properties a(*anchors, file_, spec.Path, "anchors");
        spec.AnchorMin = a.Vector("min");
        spec.AnchorMax = a.Vector("max");
        if (!spec.AnchorMin || !spec.AnchorMax) {
            a.Fail("\"anchors\" needs \"min\" and \"max\", each [x, y]");
        }
        a.Finish();
    }
    spec.Pivot = p.Vector("pivot");
    spec.Position = p.Vector("position");
    spec.Size = p.Vector("size");
    spec.SizeDelta = p.Vector("sizeDelta");
    if (spec.Size && spec.SizeDelta) {
        p.Fail("give either \"size\" or \"sizeDelta\", not both");
    }
    spec.Scale = p.Vector("scale");
    spec.Clip = p.Bool("clip");

    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> links;
    if (const nlohmann::json* components = p.Raw("components")) {
        if (!components->is_array()) {
            p.Fail("\"components\" must be a list");
        }
        for (size_t i = 0; i < components->size(); ++i) {
            const nlohmann::json& entry = (*components)[i];
            std::string label = "components[" + std::to_string(i) + "]";
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                p.Fail(label + " needs a \"type\"");
            }
            std::string type = entry["type"].get<std::string>();
            const ComponentReader* reader = ComponentTypes::Find(type);
            if (reader == nullptr) {
                if (Controllers::Find(type)) {
                    p.Fail("\"" + type + "\" is a controller: attach it in the file's \"controllers\" list");
                }
                p.Fail("unknown component \"" + type + "\"");
            }
            ComponentData data(entry, file_, spec.Path, type, pictures_);
            data.Accept("type");
            ComponentSpec component{type, (*reader)(data)};
            data.Finish();
            links.emplace_back(type, data.RequiredPaths());
            spec.Components.push_back(std::move(component));
        }
    }
    if (const nlohmann::json* children = p.Raw("children")) {
        if (!children->is_array()) {
            p.Fail("\"children\" must be a list of elements");
        }
        for (const auto& child : *children) {
            spec.Children.push_back(ParseElement(child, spec.Path, depth + 1));
        }
    }
    p.Finish();

    // Links of components point into the subtree, so they are checked once it is read.
    for (const auto& [type, paths] : links) {
        for (const auto& [key, path] : paths) {
            if (FindSpecBelow(spec, path) == nullptr) {
                p.Fail(type + " property \"" + key + "\": no element at path \"" + path +
                       "\" below this element");
            }
        }
    }
    return spec;
}

void DocumentParser::ParseControllers(const nlohmann::json& json, UiDocument& document) {
    if (!json.is_array()) {
        throw TemplateError(file_, "", "\"controllers\" must be a list");
    }
    for (size_t i = 0; i < json.size(); ++i) {
        std::string label = "controllers[" + std::to_string(i) + "]";
        Properties p(json[i], file_, "", label);
        ControllerSpec spec;
        auto type = p.String("type");
        if (!type) {
            p.Fail(label + " needs a \"type\"");
        }
        spec.Type = *type;
        spec.Where = label + " (" + spec.Type + ")";
        spec.ElementPath = p.String("element").value_or("");
        if (!ParseElementPath(spec.ElementPath)) {
            p.Fail(spec.Where + ": \"" + spec.ElementPath + "\" is not a valid element path");
        }
        // Errors from here on name the element the controller sits on, as messages write paths.
        std::string shown = document.Kind == UiDocumentKind::Template && !document.Elements.empty()
                                ? Join(document.Root().EffectiveName(), spec.ElementPath)
                                : spec.ElementPath;
        auto fail = [&](const std::string& problem) -> void { throw TemplateError(file_, shown, problem); };
        if (document.Kind == UiDocumentKind::Scene && spec.ElementPath.empty()) {
            fail(spec.Where + ": a scene's controller needs an \"element\" to sit on");
        }
        spec.Info = Controllers::Find(spec.Type);
        if (!spec.Info) {
            if (ComponentTypes::Find(spec.Type)) {
                fail("\"" + spec.Type +
                     "\" is a component, not a controller: list it in the element's \"components\"");
            }
            fail("unknown controller \"" + spec.Type + "\"");
        }
        if (FindSpec(document, spec.ElementPath) == nullptr) {
            fail(spec.Where + ": no element at path \"" + spec.ElementPath + "\"");
        }
        if (const nlohmann::json* fields = p.Raw("fields")) {
            if (!fields->is_object()) {
                fail(spec.Where + ": \"fields\" must be an object");
            }
            for (const auto& [name, value] : fields->items()) {
                const ControllerType::Field* field = spec.Info->FindField(name);
                std::string what = spec.Where + " field \"" + name + "\"";
                if (field == nullptr) {
                    fail(what + ": " + spec.Type + " has no such field");
                }
                auto checkPath = [&](const nlohmann::json& path) {
                    if (!path.is_string()) {
                        fail(what + " must be " + field->Expected);
                    }
                    if (FindSpec(document, path.get<std::string>()) == nullptr) {
                        fail(what + ": no element at path \"" + path.get<std::string>() + "\"");
                    }
                };
                switch (field->Kind) {
                case FieldKind::Value:
                    if (!field->Accepts(value)) {
                        fail(what + " must be " + field->Expected);
                    }
                    break;
                case FieldKind::Element:
                    checkPath(value);
                    break;
                case FieldKind::ElementList:
                    if (!value.is_array()) {
                        fail(what + " must be " + field->Expected);
                    }
                    for (const auto& path : value) {
                        checkPath(path);
                    }
                    break;
                }
            }
            spec.Fields = *fields;
        }
        p.Finish();
        document.Controllers.push_back(std::move(spec));
    }
}

} // namespace platform
