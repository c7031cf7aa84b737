/*
 * Gives the interface tests a simulated platform, a canvas and scripted input, plus printing and
 * near-comparison of rectangles. A test scripts the input, calls Frame to let the platform work
 * through it, and then looks at the tree.
 */
#pragma once

#include "platform/gfx/TextEngine.h"
#include "platform/sim/SimPlatform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/SimInput.h"

#include <gtest/gtest.h>

#include <ostream>

namespace platform {

inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.X << ", " << r.Y << ", " << r.Width << " x " << r.Height << ")";
}
inline std::ostream& operator<<(std::ostream& out, const Vec2& v) {
    return out << "(" << v.X << ", " << v.Y << ")";
}

// A canvas of 360 × 640 units at scale 1 on the simulated platform, with simulated input.
class UiTest : public ::testing::Test {
protected:
    // Declaration order matters: the platform exists before the canvas, and the canvas before the
    // input that is built on it; destruction runs the other way round.
    SimPlatform sim;
    Canvas canvas{Canvas::Options{}};
    SimInput input{canvas.GetInput()};

    void Frame(int count = 1) { sim.RunFrames(count); }

    // A child placed by its bottom-left corner in canvas units (parent at the canvas origin).
    Element* Box(Element& parent, std::string name, Rect rect) {
        Element* e = parent.AddChild(std::move(name));
        e->SetAnchors({0, 0}, {0, 0});
        e->SetPivot({0, 0});
        // With both anchors on one point, the size delta is the full size.
        e->SetSizeDelta(rect.Size());
        e->SetAnchoredPosition(rect.Min());
        return e;
    }
    Element* Box(std::string name, Rect rect) { return Box(canvas.Root(), std::move(name), rect); }

    static TextEngine& Fonts() {
        // Built on the first call and shared by later tests in the same process.
        static TextEngine engine(GUIDE_SOURCE_DIR "/assets/fonts");
        return engine;
    }
};

inline void ExpectRectNear(const Rect& actual, const Rect& expected, float tolerance = 0.01f) {
    EXPECT_NEAR(actual.X, expected.X, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.Y, expected.Y, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.Width, expected.Width, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.Height, expected.Height, tolerance) << actual << " vs " << expected;
}

} // namespace platform
