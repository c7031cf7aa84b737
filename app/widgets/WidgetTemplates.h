#pragma once

#include <string>

namespace platform {
class Element;
}

namespace guide {

// An instance of a packaged UI template (assets/ui/templates/<name>.json) as the last child of
// parent. Throws platform::Failure (a template error names the file and element) on failure.
platform::Element* InstantiateWidgetTemplate(const std::string& name, platform::Element& parent);

} // namespace guide
