/*
 * Fades an element through its opacity group, keeping the handle of the running tween in a
 * component on that same element. Each Fade cancels the tween held there before starting its own,
 * so two fades never fight over one group. Stop and OnDestroy cancel through the same handle.
 */
#include "app/widgets/OpacityFader.h"

#include "platform/anim/Tween.h"
#include "platform/core/Platform.h"
#include "platform/ui/Element.h"
#include "platform/ui/OpacityGroup.h"

namespace guide {

platform::OpacityGroup& OpacityFader::GroupOf(platform::Element& element) {
    auto* group = element.GetComponent<platform::OpacityGroup>();
    return group ? *group : *element.AddComponent<platform::OpacityGroup>();
}

void OpacityFader::Stop(platform::Element& element) {
    if (auto* fader = element.GetComponent<OpacityFader>()) {
        platform::TweenEngine::Current().Cancel(fader->running_);
        fader->running_ = {};
    }
}

void OpacityFader::Fade(platform::Element& element, float from, float to, double seconds, double delay,
                        std::function<void()> done) {
    auto& group = GroupOf(element);
    auto* fader = element.GetComponent<OpacityFader>();
    if (fader == nullptr) {
        fader = element.AddComponent<OpacityFader>();
    }
    auto& engine = platform::TweenEngine::Current();
    engine.Cancel(fader->running_);
    // Set at once, so the starting opacity already shows during the delay.
    group.SetAlpha(from);
    // The tween engine may hold the update callback longer than the group lives, so it captures a
    // weak reference.
    auto weak = platform::Component::WeakOf(&group);
    fader->running_ = platform::Tween<float>(from, to, seconds)
                          .Delay(delay)
                          .OnUpdate([weak](float a) {
                              if (auto* g = weak.Get()) {
                                  g->SetAlpha(a);
                              }
                          })
                          .OnComplete(std::move(done))
                          .AliveWhile(group.AliveToken())
                          .Start(engine);
}

void OpacityFader::FadeTo(platform::Element& element, float to, double seconds, double delay,
                          std::function<void()> done) {
    Fade(element, GroupOf(element).Alpha(), to, seconds, delay, std::move(done));
}

void OpacityFader::OnDestroy() {
    // The component can be destroyed after the platform is gone, and then there is no engine to
    // ask.
    if (running_.Valid() && platform::Platform::HasCurrent()) {
        platform::TweenEngine::Current().Cancel(running_);
    }
}

} // namespace guide
