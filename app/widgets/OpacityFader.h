#pragma once

#include "platform/anim/TweenEngine.h"
#include "platform/ui/Component.h"

#include <functional>

namespace platform {
class Element;
class OpacityGroup;
} // namespace platform

namespace guide {

// Fades an element's opacity group (made when missing) with cubic ease-in-out on frame time. A
// new fade of the same element replaces the running one, whose completion then never runs, so a
// hide and a show asked for together end shown.
class OpacityFader : public platform::Component {
public:
    static void Fade(platform::Element& element, float from, float to, double seconds, double delay = 0,
                     std::function<void()> done = {});
    // From the group's current opacity.
    static void FadeTo(platform::Element& element, float to, double seconds, double delay = 0,
                       std::function<void()> done = {});
    static platform::OpacityGroup& GroupOf(platform::Element& element);
    // Stops a running fade of the element without its completion.
    static void Stop(platform::Element& element);

protected:
    void OnDestroy() override;

private:
    platform::TweenHandle running_;
};

} // namespace guide
