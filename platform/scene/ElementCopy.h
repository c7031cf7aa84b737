#pragma once

namespace platform {

class Element;

// A copy of an element and its subtree as the last child of parent, complete before it joins
// the tree: name, tag, activity, geometry and clipping, and each component as a new one of its
// registered type (ComponentTypes) with every declared property that reads back carried over in
// the order of the declaration, enabled as the original is. Actions without a value to read
// back (an image's "nativeSize") are not repeated; the geometry is copied instead. Throws
// platform::Failure, leaving nothing behind, for a component of a type that is not registered
// or that links to other elements (a copied link would point into the original).
Element* CopyElement(const Element& element, Element& parent);

} // namespace platform
