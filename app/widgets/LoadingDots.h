#pragma once

#include "platform/core/Color.h"
#include "platform/ui/Component.h"

namespace guide {

// A quiet "still working" sign: the element's children (small dots with an image each) brighten
// one after another in a slow loop while the element is shown. Only the dots' opacity changes;
// their colour comes from SetColor or the file.
class LoadingDots : public platform::Component {
public:
    static constexpr double Period = 1.2;    // seconds for one round
    static constexpr double Stagger = 0.18;  // of a round, between neighbouring dots
    static constexpr float DimAlpha = 0.25f; // a dot at rest

    void SetColor(platform::Color color);
    // The opacity of dot i at frame time t.
    static float AlphaAt(double t, int i);

protected:
    void Update() override;

private:
    platform::Color color_ = platform::Color::Clear(); // the file's colours while clear
};

} // namespace guide
