#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Element;
struct UiDocument;

// State of one instantiation of a file: its root, and the links that must wait until the
// whole tree exists (a scroll view's content, a button's target graphic).
class BuildContext {
public:
    explicit BuildContext(const UiDocument& document, Element* fileRoot = nullptr)
        : document_(document), fileRoot_(fileRoot) {}

    const UiDocument& Document() const { return document_; }
    // The instance root of a template, the scene root of a scene.
    Element& FileRoot() const { return *fileRoot_; }
    void SetFileRoot(Element& root) { fileRoot_ = &root; }

    void Defer(std::function<void()> link) { deferred_.push_back(std::move(link)); }
    void RunDeferred();

    // The element at a path below from; throws TemplateError naming the file and elementPath.
    Element& Resolve(const Element& from, std::string_view path, const std::string& elementPath,
                     const std::string& what) const;
    [[noreturn]] void Fail(const std::string& elementPath, const std::string& problem) const;

private:
    const UiDocument& document_;
    Element* fileRoot_;
    std::vector<std::function<void()>> deferred_;
};

} // namespace platform
