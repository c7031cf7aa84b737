#pragma once

namespace platform {
class Element;
}

namespace guide {

// A copy of a text element (and its children) as the last child of parent: name, tag, activity,
// geometry, and its text, layout element, opacity group and content size fitter with all their
// settings. Throws platform::Failure, leaving nothing behind, when the element holds a component
// of another kind or its root has no text.
platform::Element* CopyTextElement(const platform::Element& reference, platform::Element& parent);

} // namespace guide
