/*
 * Runs the links put off during an instantiation and turns a failed path look-up into a
 * TemplateError that carries the document's file.
 */
#include "platform/scene/BuildContext.h"

#include "platform/scene/ElementPath.h"
#include "platform/scene/TemplateError.h"
#include "platform/scene/UiDocument.h"

namespace platform {

void BuildContext::RunDeferred() {
    // Links may queue further links; run until none are left.
    for (size_t i = 0; i < deferred_.size(); ++i) {
        // Moved out before the call: a link that queues another can make the vector reallocate,
        // which would destroy the function while it runs.
        auto link = std::move(deferred_[i]);
        link();
    }
    deferred_.clear();
}

Element& BuildContext::Resolve(const Element& from, std::string_view path, const std::string& elementPath,
                               const std::string& what) const {
    Element* found = FindByPath(from, path);
    if (found == nullptr) {
        Fail(elementPath, what + ": no element at path \"" + std::string(path) + "\"");
    }
    return *found;
}

void BuildContext::Fail(const std::string& elementPath, const std::string& problem) const {
    throw TemplateError(document_.File, elementPath, problem);
}

} // namespace platform
