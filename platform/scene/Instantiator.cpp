#include "platform/scene/Instantiator.h"

#include "platform/scene/BuildContext.h"
#include "platform/scene/Controllers.h"
#include "platform/scene/TemplateError.h"
#include "platform/ui/Element.h"

namespace platform {

namespace {

bool EffectiveActive(const ElementSpec& spec) {
    if (spec.Active) {
        return *spec.Active;
    }
    return spec.Nested ? EffectiveActive(spec.Nested->Root()) : true;
}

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
    if (document.Kind == UiDocumentKind::Scene) {
        return path;
    }
    const std::string& root = document.Root().EffectiveName();
    return path.empty() ? root : root + "/" + path;
}

class ControllerFieldBinder : public FieldBinder {
public:
    ControllerFieldBinder(BuildContext& context, const ControllerSpec& controller, std::string shownPath)
        : context_(context), controller_(controller), shownPath_(std::move(shownPath)) {}

    void SetField(const std::string& field) { field_ = field; }

    Element& ElementAt(const std::string& path) override {
        return context_.Resolve(context_.FileRoot(), path, shownPath_, Prefix());
    }
    void Fail(const std::string& problem) override { context_.Fail(shownPath_, Prefix() + ": " + problem); }

private:
    std::string Prefix() const { return controller_.Where + " field \"" + field_ + "\""; }

    BuildContext& context_;
    const ControllerSpec& controller_;
    std::string shownPath_;
    std::string field_;
};

void AddControllers(const UiDocument& document, BuildContext& context) {
    for (const auto& controller : document.Controllers) {
        std::string shown = ShownPath(document, controller.ElementPath);
        Element& target =
            context.Resolve(context.FileRoot(), controller.ElementPath, shown, controller.Where);
        Component* component = controller.Info->Create(target);
        ControllerFieldBinder binder(context, controller, shown);
        if (!controller.Fields.is_object()) {
            continue;
        }
        for (const auto& [name, value] : controller.Fields.items()) {
            binder.SetField(name);
            const ControllerType::Field* field = controller.Info->FindField(name);
            if (field == nullptr) {
                binder.Fail(controller.Type + " has no such field");
            }
            field->Assign(*component, value, binder);
        }
    }
}

Element* BuildDocumentRoot(const UiDocument& document, Element& parent, bool instanceRoot);

// instanceRoot: the element is the root of what is being instantiated; it is made inactive and
// its activity is left to the caller.
Element* BuildElement(const ElementSpec& spec, Element& parent, BuildContext& context, bool instanceRoot) {
    Element* element = nullptr;
    if (spec.Nested) {
        element = BuildDocumentRoot(*spec.Nested, parent, instanceRoot);
        if (!spec.Name.empty()) {
            element->SetName(spec.Name);
        }
        if (spec.Active && !instanceRoot) {
            element->SetActive(*spec.Active);
        }
    } else {
        auto owned = std::make_unique<Element>(spec.Name);
        if (instanceRoot || !EffectiveActive(spec)) {
            owned->SetActive(false);
        }
        element = parent.AddChild(std::move(owned));
    }
    ApplyGeometry(spec, *element);
    for (const auto& component : spec.Components) {
        component.Build(*element, context);
    }
    for (const auto& child : spec.Children) {
        BuildElement(child, *element, context, false);
    }
    return element;
}

Element* BuildDocumentRoot(const UiDocument& document, Element& parent, bool instanceRoot) {
    BuildContext context(document);
    Element* root = BuildElement(document.Root(), parent, context, instanceRoot);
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
            break;
        }
    }
}

} // namespace

Element* Instantiator::Instantiate(const UiDocument& document, Element& parent) {
    if (document.Kind != UiDocumentKind::Template || document.Elements.empty()) {
        throw TemplateError(document.File, "", "is not a template");
    }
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
    BuildContext context(document, &sceneRoot);
    for (const auto& spec : document.Elements) {
        BuildElement(spec, sceneRoot, context, false);
    }
    context.RunDeferred();
    AddControllers(document, context);
}

} // namespace platform
