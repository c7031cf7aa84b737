/*
 * Resolves names, children and paths as if nested templates were already expanded into their
 * elements. Path lookup goes down one segment at a time through that expanded view.
 */
#include "platform/scene/UiDocument.h"

#include "platform/scene/ElementPath.h"

namespace platform {

const std::string& ElementSpec::EffectiveName() const {
    if (Name.empty() && Nested) {
        return Nested->Root().EffectiveName();
    }
    return Name;
}

std::vector<const ElementSpec*> ElementSpec::EffectiveChildren() const {
    std::vector<const ElementSpec*> children;
    if (Nested) {
        // Template children come first, so an extra child of an instance whose template has 2 root
        // children gets index 2. The pointers borrow from the documents and do not keep them
        // alive.
        children = Nested->Root().EffectiveChildren();
    }
    for (const auto& child : Children) {
        children.push_back(&child);
    }
    return children;
}

namespace {
const ElementSpec* Step(const std::vector<const ElementSpec*>& children, const PathSegment& segment) {
    if (segment.Index) {
        return *segment.Index < children.size() ? children[*segment.Index] : nullptr;
    }
    // Among children of the same name the first one wins.
    for (const ElementSpec* child : children) {
        if (child->EffectiveName() == segment.Name) {
            return child;
        }
    }
    return nullptr;
}

const ElementSpec* Walk(const ElementSpec* current, const std::vector<PathSegment>& segments, size_t first) {
    for (size_t i = first; i < segments.size() && current != nullptr; ++i) {
        current = Step(current->EffectiveChildren(), segments[i]);
    }
    return current;
}
} // namespace

const ElementSpec* FindSpecBelow(const ElementSpec& from, std::string_view path) {
    auto segments = ParseElementPath(path);
    return segments ? Walk(&from, *segments, 0) : nullptr;
}

const ElementSpec* FindSpec(const UiDocument& document, std::string_view path) {
    // Root() takes the first element, which an empty document does not have.
    if (document.Elements.empty()) {
        return nullptr;
    }
    if (document.Kind == UiDocumentKind::Template) {
        return FindSpecBelow(document.Root(), path);
    }
    auto segments = ParseElementPath(path);
    if (!segments || segments->empty()) {
        return nullptr;
    }
    std::vector<const ElementSpec*> top;
    for (const auto& element : document.Elements) {
        top.push_back(&element);
    }
    // A scene has no root spec, so the first segment is matched among the top-level elements and
    // the walk goes on from segment 1.
    return Walk(Step(top, segments->front()), *segments, 1);
}

} // namespace platform
