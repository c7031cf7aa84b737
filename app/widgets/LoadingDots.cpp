/*
 * Pulses the opacity of the element's child dots in a staggered loop. Each Update derives every
 * dot's alpha from the loop time alone, so no progress is stored; SetColor only changes the colour
 * beneath it.
 */
#include "app/widgets/LoadingDots.h"

#include "platform/core/Platform.h"
#include "platform/ui/Element.h"
#include "platform/ui/Graphic.h"

#include <cmath>

namespace guide {

float LoadingDots::AlphaAt(double t, int i) {
    // Later dots lag, so the phase can be negative; removing the floor wraps it into 0 to 1. Dot 1
    // at t = 0 has -0.18, which becomes 0.82.
    double phase = t / Period - i * Stagger;
    phase -= std::floor(phase);
    // Up and down again in one round, eased at both ends.
    double u = phase < 0.5 ? phase * 2 : (1 - phase) * 2;
    double eased = u * u * (3 - 2 * u);
    return DimAlpha + (1 - DimAlpha) * float(eased);
}

void LoadingDots::SetColor(platform::Color color) {
    color_ = color;
    platform::Element& element = GetElement();
    for (size_t i = 0; i < element.ChildCount(); ++i) {
        if (auto* dot = element.Child(i)->GetComponent<platform::Graphic>()) {
            dot->SetColor(color.WithAlpha(dot->GetColor().A));
        }
    }
}

void LoadingDots::Update() {
    const double t = platform::Platform::Current().Loop().Time();
    platform::Element& element = GetElement();
    for (size_t i = 0; i < element.ChildCount(); ++i) {
        auto* dot = element.Child(i)->GetComponent<platform::Graphic>();
        if (dot == nullptr) {
            continue;
        }
        // A stored colour with zero alpha means none was set, so the dot keeps its own.
        platform::Color base = color_.A > 0 ? color_ : dot->GetColor();
        dot->SetColor(base.WithAlpha(AlphaAt(t, int(i))));
    }
}

} // namespace guide
