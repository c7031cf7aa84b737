#pragma once

namespace platform {
class Element;
}

namespace guide {

// A new element from the UI template "EmptyImage" (an image with a layout element), appended
// to parent. Throws platform::Failure when the template cannot be made.
platform::Element* CreateEmptyImage(platform::Element& parent);

} // namespace guide
