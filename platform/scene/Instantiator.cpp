/*
 * Turns a parsed document into elements in three passes: BuildElement makes the tree depth first
 * and adds components with their plain values, then the deferred links are set, then
 * AddControllers creates the controllers. Each document gets its own BuildContext, which holds its
 * root and its deferred links, so a nested document finishes all three passes before the outer
 * element that uses it goes on. Instantiate keeps its new root inactive until the end, while
 * InstantiateScene leaves the activity of sceneRoot to its caller.
 */
#include "platform/scene/Instantiator.h"

#include "platform/scene/BuildContext.h"
#include "platform/scene/ComponentTypes.h"
#include "platform/scene/TemplateError.h"
#include "platform/ui/Element.h"

namespace platform {

namespace {

// The outermost setting wins: the spec's own Active, else that of the root of the document it
// nests, however deep, else true.
bool EffectiveActive(const ElementSpec& spec) {
    if (spec.Active) {
        return *spec.Active;
    }
    return spec.Nested ? EffectiveActive(spec.Nested->Root()) : true;
}

// An absent field leaves the element as it is, so a nested instance keeps what its own document
// set unless the outer spec overrides it. Anchors are taken only as a pair.
void ApplyGeometry(const ElementSpec& spec, Element& element) {
    if (spec.Tag) {
        element.SetTag(*spec.Tag);
    }
    if (spec.AnchorMin && spec.AnchorMax) {
        element.SetAnchors(*spec.AnchorMin, *spec.AnchorMax);
    }
    if (spec.Pivot) {
        element.SetPivot(*spec.Pivot);
    }
    if (spec.SizeDelta) {
        element.SetSizeDelta(*spec.SizeDelta);
    }
    // The size is set once the element sits in its parent, so stretched anchors count.
    if (spec.Size) {
        element.SetSize(*spec.Size);
    }
    if (spec.Position) {
        element.SetAnchoredPosition(*spec.Position);
    }
    if (spec.Scale) {
        element.SetScale(*spec.Scale);
    }
    if (spec.Clip) {
        element.SetClipping(*spec.Clip ? Clipping::Children : Clipping::None);
    }
}

// A controller's element as messages show it: a template's paths start at its root's name.
std::string ShownPath(const UiDocument& document, const std::string& path) {
    // For messages only; Resolve still gets the raw path. With a root named "Card", "Bar/Title"
    // shows as "Card/Bar/Title" and an empty path as "Card".
    if (document.Kind == UiDocumentKind::Scene) {
        return path;
    }
    const std::string& root = document.Root().EffectiveName();
    return path.empty() ? root : root + "/" + path;
}

// Links of a component in an element's list: paths below the element.
class ComponentLinkResolver : public LinkResolver {
public:
    ComponentLinkResolver(BuildContext& context, Element& element, const std::string& where,
                          const ComponentSpec& spec, const PropertySetting& setting)
        : context_(context), element_(element), where_(where), spec_(spec), setting_(setting) {}

    Element& ElementAt(const std::string& path) override {
        return context_.Resolve(element_, path, where_, Label());
    }
    void MissingComponent(const std::string& path, const char* needed) override {
        context_.Fail(where_, Label() + ": the element at \"" + path + "\" has no " +
                                  (needed ? needed : "component of the property's type"));
    }

private:
    std::string Label() const { return spec_.Type + " property \"" + setting_.Property->Name() + "\""; }

    BuildContext& context_;
    Element& element_;
    const std::string& where_;
    const ComponentSpec& spec_;
    const PropertySetting& setting_;
};

// Links of a controller: paths from the file's root.
class ControllerLinkResolver : public LinkResolver {
public:
    ControllerLinkResolver(BuildContext& context, std::string shownPath)
        : context_(context), shownPath_(std::move(shownPath)) {}

    // One resolver serves all fields of a controller, so the label is changed before each field is
    // applied.
    void SetLabel(std::string label) { label_ = std::move(label); }

    Element& ElementAt(const std::string& path) override {
        return context_.Resolve(context_.FileRoot(), path, shownPath_, label_);
    }
    void MissingComponent(const std::string& path, const char* needed) override {
        context_.Fail(shownPath_, label_ + ": the element at \"" + path + "\" has no " +
                                      (needed ? needed : "component of the field's type"));
    }

private:
    BuildContext& context_;
    std::string shownPath_;
    std::string label_;
};

// Needs the file root set and the tree complete: fields, links included, are applied at once
// instead of being deferred.
void AddControllers(const UiDocument& document, BuildContext& context) {
    for (const auto& controller : document.Controllers) {
        std::string shown = ShownPath(document, controller.ElementPath);
        Element& target =
            context.Resolve(context.FileRoot(), controller.ElementPath, shown, controller.Where);
        Component* component = controller.Info->Create(target);
        ControllerLinkResolver links(context, shown);
        for (const auto& setting : controller.Settings) {
            links.SetLabel(controller.Where + " field \"" + setting.Property->Name() + "\"");
            setting.Property->Apply(*component, setting.Value, links);
        }
    }
}

// Adds a component and sets what the file gave; links are set once the whole tree exists.
void AddComponent(const ComponentSpec& spec, Element& element, BuildContext& context,
                  const std::string& where) {
    Component* component = spec.Info->Create(element);
    for (const auto& setting : spec.Settings) {
        if (setting.Property->IsLink()) {
            // Runs from RunDeferred, after this function has returned. The references stay valid
            // because spec, setting and where belong to the document, and the context outlives its
            // RunDeferred call.
            context.Defer([&element, &context, component, &spec, &setting, &where] {
                ComponentLinkResolver links(context, element, where, spec, setting);
                setting.Property->Apply(*component, setting.Value, links);
            });
        } else {
            ComponentLinkResolver links(context, element, where, spec, setting);
            setting.Property->Apply(*component, setting.Value, links);
        }
    }
}

Element* BuildDocumentRoot(const UiDocument& document, Element& parent, bool instanceRoot);

// instanceRoot: the element is the root of what is being instantiated; it is made inactive and
// its activity is left to the caller.
Element* BuildElement(const ElementSpec& spec, Element& parent, BuildContext& context, bool instanceRoot) {
    Element* element = nullptr;
    if (spec.Nested) {
        // The nested root is built straight into parent, and the outer spec's geometry, components
        // and children are then added to that same element. An empty Name keeps the nested root's
        // own name.
        element = BuildDocumentRoot(*spec.Nested, parent, instanceRoot);
        if (!spec.Name.empty()) {
            element->SetName(spec.Name);
        }
        // For an instance root the override waits: Instantiate applies it through EffectiveActive
        // once everything is built.
        if (spec.Active && !instanceRoot) {
            element->SetActive(*spec.Active);
        }
    } else {
        auto owned = std::make_unique<Element>(spec.Name);
        // Set before AddChild, so an inactive element does not enter the tree as active first.
        if (instanceRoot || !EffectiveActive(spec)) {
            owned->SetActive(false);
        }
        element = parent.AddChild(std::move(owned));
    }
    ApplyGeometry(spec, *element);
    for (const auto& component : spec.Components) {
        AddComponent(component, *element, context, spec.Path);
    }
    for (const auto& child : spec.Children) {
        BuildElement(child, *element, context, false);
    }
    return element;
}

Element* BuildDocumentRoot(const UiDocument& document, Element& parent, bool instanceRoot) {
    BuildContext context(document);
    Element* root = BuildElement(document.Root(), parent, context, instanceRoot);
    // Controller paths start at the file root, so it must be set before AddControllers. Links come
    // first so that controllers are created over components that already have theirs.
    context.SetFileRoot(*root);
    context.RunDeferred();
    AddControllers(document, context);
    return root;
}

// Takes away what a failed build left in parent beyond its first keep children.
void RemoveChildrenFrom(Element& parent, size_t keep) {
    while (parent.ChildCount() > keep) {
        Element* child = parent.Child(parent.ChildCount() - 1);
        if (!child->Detach()) {
            // During a tree walk: it goes at the end of the frame instead (it is inactive).
            child->Destroy();
            // The child is still in parent, so another round would meet it again and the loop
            // would not end.
            break;
        }
    }
}

} // namespace

Element* Instantiator::Instantiate(const UiDocument& document, Element& parent) {
    if (document.Kind != UiDocumentKind::Template || document.Elements.empty()) {
        throw TemplateError(document.File, "", "is not a template");
    }
    // New children go to the end, so after a failure whatever lies past this count came from this
    // build.
    size_t before = parent.ChildCount();
    try {
        Element* root = BuildDocumentRoot(document, parent, true);
        root->SetActive(EffectiveActive(document.Root()));
        return root;
    } catch (...) {
        RemoveChildrenFrom(parent, before);
        throw;
    }
}

void Instantiator::InstantiateScene(const UiDocument& document, Element& sceneRoot) {
    // The root exists before the build here, so the context gets it at once and needs no
    // SetFileRoot.
    BuildContext context(document, &sceneRoot);
    for (const auto& spec : document.Elements) {
        BuildElement(spec, sceneRoot, context, false);
    }
    context.RunDeferred();
    AddControllers(document, context);
}

} // namespace platform
