/*
 * Turns the JSON of one template or scene into a UiDocument of specs, checking it on the way; no
 * element or component is created here. Parse reads the header, then the elements recursively,
 * then the controllers, whose links are looked up in the finished tree. A component's links may
 * point at children that are not read yet, so they are collected first and checked after the
 * children. Property values are read through a context that loads pictures and receives links, and
 * a PropertyError from there is reported with the file and the element path.
 */
#include "platform/scene/DocumentParser.h"

#include "platform/core/FailureText.h"
#include "platform/scene/ComponentTypes.h"
#include "platform/scene/ElementPath.h"
#include "platform/scene/PictureCache.h"
#include "platform/scene/Properties.h"
#include "platform/scene/TemplateError.h"

namespace platform {

namespace {
// Names are joined with "/" into paths, so a name "a/b" would read as b below a. The empty test
// comes first because front() needs a character.
bool ValidName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.front() != '#';
}

// A top element has no parent path and gets no leading slash: "" and "Panel" give "Panel", "Panel"
// and "Title" give "Panel/Title".
std::string Join(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

// What reading properties needs from the file, whichever list names the component.
class FileReadContext : public PropertyReadContext {
public:
    explicit FileReadContext(PictureCache& pictures) : pictures_(pictures) {}

    // Must be called before each property is read, since Link takes the name from here for its
    // messages and records.
    void SetProperty(std::string name) { property_ = std::move(name); }

    PicturePtr Picture(const std::string& assetPath) override {
        try {
            return pictures_.Get(assetPath);
        } catch (const Failure& e) {
            // The code that reads properties catches PropertyError and adds the file and element,
            // so a failure of the cache is converted to that type. The Whole form keeps the text
            // as it is, with no property label in front.
            throw PropertyError(FailureText("picture \"" + assetPath + "\" cannot be loaded: ", e),
                                PropertyError::Form::Whole);
        }
    }

protected:
    const std::string& PropertyName() const { return property_; }

private:
    PictureCache& pictures_;
    std::string property_;
};

// A component of an element's "components" list: its links are paths below the element, checked
// once the element's subtree is read.
class ComponentReadContext : public FileReadContext {
public:
    using FileReadContext::FileReadContext;

    // Only the syntax can be checked here, because the element's children are read after its
    // components. The path is recorded for CheckLinksBelow.
    void Link(const std::string& path, LinkShape shape) override {
        if (!ParseElementPath(path)) {
            throw PropertyError("property \"" + PropertyName() + "\" " +
                                    (shape == LinkShape::One ? "is not" : "holds an invalid") +
                                    " element path: \"" + path + "\"",
                                PropertyError::Form::Whole);
        }
        required_.emplace_back(PropertyName(), path);
    }

    const std::vector<std::pair<std::string, std::string>>& Required() const { return required_; }

private:
    std::vector<std::pair<std::string, std::string>> required_; // property, path
};

// A controller of the file's "controllers" list: its links are paths from the file's root.
class ControllerReadContext : public FileReadContext {
public:
    ControllerReadContext(PictureCache& pictures, const UiDocument& document)
        : FileReadContext(pictures), document_(document) {}

    // The full label of the field being read, such as: controllers[0] (Menu) field "Title".
    void SetWhat(std::string what) { what_ = std::move(what); }

    // Looked up at once, unlike a component's link: by the time controllers are read the document
    // holds its whole element tree.
    void Link(const std::string& path, LinkShape) override {
        if (FindSpec(document_, path) == nullptr) {
            throw PropertyError(what_ + ": no element at path \"" + path + "\"", PropertyError::Form::Whole);
        }
    }

private:
    const UiDocument& document_;
    std::string what_;
};

// The message of a property error: a predicate follows the property's label.
std::string Problem(const PropertyError& e, const std::string& label) {
    // A Whole message already names its subject, so the label is left out.
    return e.GetForm() == PropertyError::Form::Whole ? e.what() : FailureText(label + " ", e);
}
} // namespace

// Nothing is opened here: file labels the document and its errors, and Parse is handed JSON that
// is already read. The nested loader is called for each element with a "template" key.
DocumentParser::DocumentParser(std::string file, PictureCache& pictures, NestedLoader nested)
    : file_(std::move(file)), pictures_(pictures), nested_(std::move(nested)) {}

// An empty expectedName turns off the comparison with the file's name. The first problem ends the
// parse, so no partly read document is returned.
std::shared_ptr<UiDocument> DocumentParser::Parse(const nlohmann::json& json, UiDocumentKind kind,
                                                  const std::string& expectedName) {
    auto document = std::make_shared<UiDocument>();
    document->Kind = kind;
    document->File = file_;
    // The word is also the key that holds the name: a template file has "template", a scene file
    // "scene".
    const char* what = kind == UiDocumentKind::Template ? "template" : "scene";
    Properties top(json, file_, "", std::string(what) + " file");
    // A file that states no format passes; one that does must state 1.
    if (auto format = top.Int("format"); format && *format != 1) {
        top.Fail("unsupported format " + std::to_string(*format) + " (this program reads format 1)");
    }
    auto name = top.String(what);
    // The code below dereferences name, so it depends on Fail not returning. The same holds for
    // the other checks in this class.
    if (!name || name->empty()) {
        top.Fail(std::string("missing \"") + what + "\": the " + what + "'s name");
    }
    if (!expectedName.empty() && *name != expectedName) {
        top.Fail(std::string("declares ") + what + " \"" + *name + "\" but its file is named after \"" +
                 expectedName + "\"");
    }
    document->Name = *name;

    // A template has exactly one top element and must have it. A scene has a list, which may be
    // empty or left out.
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

// The order matters: ParseIdentity settles spec.Path, which the geometry, components and children
// then use, and the link check needs spec.Children filled.
ElementSpec DocumentParser::ParseElement(const nlohmann::json& json, const std::string& parentPath,
                                         int depth) {
    // Top elements have depth 0, so the deepest level accepted is MaxDepth - 1. The error carries
    // the parent's path, as this element's name has not been read yet.
    if (depth >= MaxDepth) {
        throw TemplateError(file_, parentPath, "elements nested deeper than " + std::to_string(MaxDepth));
    }
    ElementSpec spec;
    // The reader needs a path for its messages before it has read the name that completes the
    // path, so it starts with a guess.
    const std::string guess = GuessPath(json, parentPath);
    Properties p(json, file_, guess, "element");
    ParseIdentity(p, guess, parentPath, spec);
    ParseGeometry(p, spec);
    std::vector<ComponentLinks> links;
    if (const nlohmann::json* components = p.Raw("components")) {
        if (!components->is_array()) {
            p.Fail("\"components\" must be a list");
        }
        for (size_t i = 0; i < components->size(); ++i) {
            links.push_back(ParseComponent((*components)[i], i, p, spec));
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
    CheckLinksBelow(spec, links, p);
    return spec;
}

std::string DocumentParser::GuessPath(const nlohmann::json& json, const std::string& parentPath) {
    // Messages name the element as soon as its name is known.
    if (json.is_object()) {
        // The name is preferred, then the template's name, then a question mark: below "Panel", an
        // element with neither is shown as "Panel/?". The types are tested here because nothing
        // has checked this JSON yet, and a bad value must not stop the message from being built.
        if (auto it = json.find("name"); it != json.end() && it->is_string()) {
            return Join(parentPath, it->get<std::string>());
        }
        if (auto t = json.find("template"); t != json.end() && t->is_string()) {
            return Join(parentPath, t->get<std::string>());
        }
    }
    return parentPath.empty() ? "" : parentPath + "/?";
}

void DocumentParser::ParseIdentity(Properties& p, const std::string& guess, const std::string& parentPath,
                                   ElementSpec& spec) {
    // Read before the name, because only an element that nests a template may leave its name out.
    if (auto templateName = p.String("template")) {
        spec.Nested = nested_(*templateName, file_, guess);
        // A null result, a scene and a template without a root are all refused. The null test has
        // to come first, as the others dereference the pointer.
        if (!spec.Nested || spec.Nested->Kind != UiDocumentKind::Template || spec.Nested->Elements.empty()) {
            p.Fail("\"" + *templateName + "\" is not a template");
        }
    }
    if (auto name = p.String("name")) {
        // A name that is given must be valid even on a nested template: an empty string is an
        // error and does not count as left out.
        if (!ValidName(*name)) {
            p.Fail("element name \"" + *name + "\" must not be empty, hold \"/\" or start with \"#\"");
        }
        spec.Name = *name;
    } else if (!spec.Nested) {
        p.Fail("an element needs a \"name\"");
    }
    // EffectiveName is used because Name is not set when a nested template's element gives none.
    spec.Path = Join(parentPath, spec.EffectiveName());
    spec.Tag = p.String("tag");
    spec.Active = p.Bool("active");
}

// No defaults are filled in: a key the file leaves out goes into the spec just as the reader
// reports it.
void DocumentParser::ParseGeometry(Properties& p, ElementSpec& spec) {
    if (const nlohmann::json* anchors = p.Raw("anchors")) {
        // The inner object gets its own reader, which can use the settled spec.Path in place of
        // the guess.
        Properties a(*anchors, file_, spec.Path, "anchors");
        spec.AnchorMin = a.Vector("min");
        spec.AnchorMax = a.Vector("max");
        // Half a pair is refused as well; a lone "min" is not completed from anything else.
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
}

// Adds the component to spec and returns its links for the check that follows the children. Until
// the type is known to be usable, errors go through the element's reader.
DocumentParser::ComponentLinks DocumentParser::ParseComponent(const nlohmann::json& entry, size_t index,
                                                              Properties& element, ElementSpec& spec) {
    // The order of the tests matters, since the const operator[] must not be given a missing key.
    // Without a type the entry can only be named by its place, so the third one is components[2].
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
        element.Fail("components[" + std::to_string(index) + "] needs a \"type\"");
    }
    const std::string type = entry["type"].get<std::string>();
    std::shared_ptr<const ComponentType> info = ComponentTypes::Find(type);
    if (!info) {
        element.Fail("unknown component \"" + type + "\"");
    }
    if (info->Listing() == ListedIn::Controllers) {
        element.Fail("\"" + type + "\" is a controller: attach it in the file's \"controllers\" list");
    }
    Properties p(entry, file_, spec.Path, type);
    // The type was read straight from the entry and not through p, so p is told about the key
    // separately.
    p.Accept("type");
    ComponentReadContext context(pictures_);
    // The settings below hold plain pointers to the type's property declarations. Storing info
    // beside them keeps those declarations alive even if the name is registered anew.
    ComponentSpec component{type, info, {}};
    // The type's declarations are walked, not the file's keys, so the settings follow the order of
    // the table however the file is written.
    for (const auto& property : info->Properties().All()) {
        const nlohmann::json* value = p.Raw(property->Name());
        if (value == nullptr) {
            continue;
        }
        context.SetProperty(property->Name());
        try {
            component.Settings.push_back({property.get(), property->Read(*value, context)});
        } catch (const PropertyError& e) {
            p.Fail(Problem(e, type + " property \"" + property->Name() + "\""));
        }
    }
    // Runs after the loop because it takes the settings as a whole; an empty text means no
    // problem.
    if (std::string problem = info->Properties().Check(component.Settings); !problem.empty()) {
        p.Fail(problem);
    }
    p.Finish();
    spec.Components.push_back(std::move(component));
    return {type, context.Required()};
}

void DocumentParser::CheckLinksBelow(const ElementSpec& spec, const std::vector<ComponentLinks>& links,
                                     const Properties& p) const {
    // Links of components point into the subtree, so they are checked once it is read.
    for (const auto& [type, paths] : links) {
        for (const auto& [key, path] : paths) {
            // The syntax was checked when Link recorded the path, so what fails here is a
            // well-formed path that leads to no element.
            if (FindSpecBelow(spec, path) == nullptr) {
                p.Fail(type + " property \"" + key + "\": no element at path \"" + path +
                       "\" below this element");
            }
        }
    }
}

void DocumentParser::ParseControllers(const nlohmann::json& json, UiDocument& document) {
    if (!json.is_array()) {
        // There is no reader for a list, so the error is thrown directly, with an empty element
        // path because it concerns the whole file.
        throw TemplateError(file_, "", "\"controllers\" must be a list");
    }
    for (size_t i = 0; i < json.size(); ++i) {
        // The index goes along because messages name a controller by its place in the list.
        document.Controllers.push_back(ParseController(json[i], i, document));
    }
}

ControllerSpec DocumentParser::ParseController(const nlohmann::json& json, size_t index,
                                               const UiDocument& document) {
    std::string label = "controllers[" + std::to_string(index) + "]";
    Properties p(json, file_, "", label);
    ControllerSpec spec;
    auto type = p.String("type");
    if (!type) {
        p.Fail(label + " needs a \"type\"");
    }
    spec.Type = *type;
    spec.Where = label + " (" + spec.Type + ")";
    // A missing "element" becomes the empty path. In a template that stands for the root; in a
    // scene it is refused below.
    spec.ElementPath = p.String("element").value_or("");
    if (!ParseElementPath(spec.ElementPath)) {
        p.Fail(spec.Where + ": \"" + spec.ElementPath + "\" is not a valid element path");
    }
    // Errors from here on name the element the controller sits on, as messages write paths.
    const std::string shown = document.Kind == UiDocumentKind::Template && !document.Elements.empty()
                                  ? Join(document.Root().EffectiveName(), spec.ElementPath)
                                  : spec.ElementPath;
    // Used in place of p.Fail from here on, because p was made with an empty element path before
    // the target was known. It always throws, so the code after a failed test is not reached and
    // may use what was tested.
    auto fail = [&](const std::string& problem) -> void { throw TemplateError(file_, shown, problem); };
    if (document.Kind == UiDocumentKind::Scene && spec.ElementPath.empty()) {
        fail(spec.Where + ": a scene's controller needs an \"element\" to sit on");
    }
    spec.Info = ComponentTypes::Find(spec.Type);
    // Both lists share one registry, so a type that is found may still belong to the other list.
    if (spec.Info && spec.Info->Listing() == ListedIn::Components) {
        fail("\"" + spec.Type +
             "\" is a component, not a controller: list it in the element's \"components\"");
    }
    if (!spec.Info) {
        fail("unknown controller \"" + spec.Type + "\"");
    }
    if (FindSpec(document, spec.ElementPath) == nullptr) {
        fail(spec.Where + ": no element at path \"" + spec.ElementPath + "\"");
    }
    if (const nlohmann::json* fields = p.Raw("fields")) {
        if (!fields->is_object()) {
            fail(spec.Where + ": \"fields\" must be an object");
        }
        ControllerReadContext context(pictures_, document);
        // Here the file's keys are walked, the reverse of ParseComponent, so an undeclared field
        // is caught in the loop itself.
        for (const auto& [name, value] : fields->items()) {
            const PropertyDeclaration* field = spec.Info->Properties().Find(name);
            const std::string what = spec.Where + " field \"" + name + "\"";
            if (field == nullptr) {
                fail(what + ": " + spec.Type + " has no such field");
            }
            context.SetProperty(name);
            // One context serves all fields, so its label is renewed before each read; otherwise a
            // bad link would be blamed on the field before it.
            context.SetWhat(what);
            try {
                // field points into the type's property table, which spec.Info keeps alive for as
                // long as the spec exists.
                spec.Settings.push_back({field, field->Read(value, context)});
            } catch (const PropertyError& e) {
                fail(Problem(e, what));
            }
        }
        if (std::string problem = spec.Info->Properties().Check(spec.Settings); !problem.empty()) {
            fail(problem);
        }
    }
    p.Finish();
    return spec;
}

} // namespace platform
