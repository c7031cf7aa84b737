/*
 * Composes the one-line message of a template fault and keeps its parts for separate reading.
 */
#include "platform/scene/TemplateError.h"

namespace platform {

namespace {
std::string Compose(const std::string& file, const std::string& elementPath, const std::string& problem) {
    std::string text = file.empty() ? std::string("<template>") : file;
    if (!elementPath.empty()) {
        text += ": " + elementPath;
    }
    return text + ": " + problem;
}
} // namespace

// The base is initialised first, so Compose reads file and elementPath before the members move
// them away.
TemplateError::TemplateError(std::string file, std::string elementPath, const std::string& problem,
                             std::source_location where)
    : Failure(Compose(file, elementPath, problem), where), file_(std::move(file)),
      elementPath_(std::move(elementPath)), problem_(problem) {}

} // namespace platform
