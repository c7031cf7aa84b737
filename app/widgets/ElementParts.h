#pragma once

#include "platform/core/Color.h"
#include "platform/ui/Vec2.h"

#include <functional>
#include <initializer_list>
#include <string>

namespace platform {
class Element;
class Text;
} // namespace platform

namespace guide {

// Small steps on the parts of a template instance, which views address by child position. Each
// does nothing when the part is missing.

// The child reached through the positions in order ({1, 0}: child 0 of child 1), or null.
platform::Element* PartAt(platform::Element* element, std::initializer_list<size_t> path);
// The element's own text, else its first text descendant (inactive ones too).
platform::Text* FirstText(platform::Element* element);
void SetFirstText(platform::Element* element, const std::string& text);
void PaintFirstText(platform::Element* element, platform::Color color);
// The element's own image.
void PaintImage(platform::Element* element, platform::Color color);
// Every image of the element and of its descendants.
void PaintImages(platform::Element* element, platform::Color color);

// Whether the element (through its opacity group, made when missing) takes taps.
void SetTakesInput(platform::Element* element, bool on);
void SetOpacity(platform::Element* element, float alpha);
// Brings the layout of the element's canvas up to date at once.
void UpdateLayoutNow(const platform::Element& element);

// Moves the element's local position from one place to another with cubic ease-in-out.
void MoveLocal(platform::Element& element, platform::Vec2 from, platform::Vec2 to, double seconds,
               double delay = 0, std::function<void()> done = {});

} // namespace guide
