#pragma once

#include "platform/core/Failure.h"

#include <source_location>
#include <string>

namespace platform {

// A fault in a template or scene file. The message names the file and, when known, the
// element path inside it: "ui/templates/UIDialog.json: UIDialog/Box/Accept: unknown component ...".
class TemplateError : public Failure {
public:
    TemplateError(std::string file, std::string elementPath, const std::string& problem,
                  std::source_location where = std::source_location::current());

    const std::string& File() const { return file_; }
    const std::string& ElementPath() const { return elementPath_; }
    const std::string& Problem() const { return problem_; }

private:
    std::string file_;
    std::string elementPath_;
    std::string problem_;
};

} // namespace platform
