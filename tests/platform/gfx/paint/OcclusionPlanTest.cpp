/*
 * Checks how a plan made from a draw list works out what each command still shows once later
 * opaque rectangles lie over it. Each test fills a DrawList and calls Plan with the output
 * rectangle before asking anything. Bounds gives the clipped pixels a command may touch and
 * VisibleParts the pieces of them left to draw, both by command index, while Uncovered answers for
 * the background. Visible regions are compared as areas, so the way a region is cut into pieces
 * stays open.
 */
#include "platform/gfx/paint/OcclusionPlan.h"

#include <gtest/gtest.h>

#include <numeric>

namespace platform::paint {
namespace {

constexpr Color Opaque{0.2f, 0.3f, 0.4f, 1};
constexpr Color Translucent{0.2f, 0.3f, 0.4f, 0.99f};
const IntRect Output{0, 0, 200, 200};

PicturePtr AnyPicture() {
    static const PicturePtr picture = std::make_shared<Picture>(4, 4);
    return picture;
}

// Sums in 64 bits and relies on the parts being disjoint; an overlap would be counted twice and
// show up as too large an area.
int64_t Area(std::span<const IntRect> parts) {
    return std::accumulate(parts.begin(), parts.end(), int64_t(0),
                           [](int64_t sum, const IntRect& r) { return sum + int64_t(r.Width) * r.Height; });
}

// The first command of each list is a picture over {0, 0, 100, 100}; the rest may hide it.
TEST(OcclusionPlanTest, LaterOpaqueRectanglesHideWhatIsUnderThem) {
    struct Case {
        const char* what;
        void (*add)(DrawList&);
        int64_t visibleArea; // of the picture
    };
    const Case cases[] = {
        {"nothing over it", [](DrawList&) {}, 100 * 100},
        {"an opaque rectangle over all of it",
         [](DrawList& l) {
             l.AddRect({-10, -10, 120, 120}, Opaque);
         },
         0},
        {"over its left half",
         [](DrawList& l) {
             l.AddRect({0, 0, 50, 100}, Opaque);
         },
         50 * 100},
        {"a hole in the middle",
         [](DrawList& l) {
             l.AddRect({40, 40, 40, 40}, Opaque);
         },
         100 * 100 - 1600},
        {"translucent",
         [](DrawList& l) {
             l.AddRect({0, 0, 100, 100}, Translucent);
         },
         100 * 100},
        {"too small to count",
         [](DrawList& l) {
             // 31 * 33 = 1023 pixels hide nothing, although the hole of 1600 above does.
             l.AddRect({10, 10, 31, 33}, Opaque);
         },
         100 * 100},
        {"rounded: the corners still show",
         [](DrawList& l) {
             // Only the solid inside hides: the four 10 by 10 corner squares stay visible as a
             // whole, 400 pixels, although the arcs paint part of them.
             l.AddRect({0, 0, 100, 100}, Opaque, 10);
         },
         4 * 10 * 10},
        {"clipped to its own clip",
         [](DrawList& l) {
             l.PushClip({0, 0, 50, 100});
             l.AddRect({0, 0, 100, 100}, Opaque);
             l.PopClip();
         },
         50 * 100},
        {"two rectangles covering it together",
         [](DrawList& l) {
             // The first leaves the strip from x = 60 to 100; the second covers its upper 50 rows,
             // leaving 40 * 50. Their overlap from x = 40 to 60 must not be taken off twice.
             l.AddRect({0, 0, 60, 100}, Opaque);
             l.AddRect({40, 0, 60, 50}, Opaque);
         },
         40 * 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList list;
        list.AddPicture(AnyPicture(), {0, 0, 100, 100});
        c.add(list);
        OcclusionPlan plan;
        plan.Plan(list, Output);
        EXPECT_EQ(plan.Bounds(0), (IntRect{0, 0, 100, 100}));
        EXPECT_EQ(Area(plan.VisibleParts(0)), c.visibleArea);
        // Nothing comes after the last command, so it shows whole.
        const size_t last = list.Commands().size() - 1;
        EXPECT_EQ(Area(plan.VisibleParts(last)), Area(std::span(&plan.Bounds(last), 1)));
    }
}

TEST(OcclusionPlanTest, BoundsAreClippedAndEmptyForWhatShowsNothing) {
    DrawList list;
    list.AddRect({10, 10, 50, 50}, {1, 0, 0, 0});                  // clear fill
    list.AddPicture(AnyPicture(), {10, 10, 50, 50}, {1, 1, 1, 0}); // clear tint
    list.AddPicture(nullptr, {10, 10, 50, 50});
    list.AddPicture(AnyPicture(), {10.5f, 10.5f, 5, 5}); // every pixel it may touch
    list.PushClip({0, 0, 20, 20});
    list.AddRect({10, 10, 50, 50}, Opaque);
    list.PopClip();
    list.AddRect({190, 190, 50, 50}, Opaque);
    OcclusionPlan plan;
    plan.Plan(list, Output);
    EXPECT_TRUE(plan.Bounds(0).Empty());
    EXPECT_TRUE(plan.Bounds(1).Empty());
    EXPECT_TRUE(plan.Bounds(2).Empty());
    EXPECT_TRUE(plan.VisibleParts(2).empty());
    EXPECT_EQ(plan.Bounds(3), (IntRect{10, 10, 6, 6}));
    // Clip commands take up indices too: the push is command 4, so the clipped rectangle is 5 and
    // the last one 7.
    EXPECT_EQ(plan.Bounds(5), (IntRect{10, 10, 10, 10}));
    EXPECT_EQ(plan.Bounds(7), (IntRect{190, 190, 10, 10}));
}

TEST(OcclusionPlanTest, TheClearLeavesOutWhatTheListCoversAndAForgottenPlanHidesNothing) {
    DrawList list;
    list.AddRect({0, 0, 200, 100}, Opaque);
    list.AddRect({0, 100, 100, 100}, Opaque);
    OcclusionPlan plan;
    plan.Plan(list, Output);
    EXPECT_EQ(Area(plan.Uncovered(Output)), 100 * 100);
    plan.Clear();
    EXPECT_EQ(Area(plan.Uncovered(Output)), 200 * 200);
}

// With more opaque rectangles than are tracked, the largest stay, still in drawing order.
TEST(OcclusionPlanTest, ManyOccludersKeepTheLargest) {
    DrawList list;
    list.AddPicture(AnyPicture(), {0, 0, 100, 100});
    for (int i = 0; i < 80; ++i) {
        // The 80 small ones start at x = 100 or beyond and so never touch the pictures. Only the
        // large rectangle, added last as command 82, can hide them, which means it has to displace
        // a smaller one even when the tracked set is already full.
        list.AddRect({float(100 + i % 8 * 10), float(i / 8 * 10), 32, 32}, Opaque);
    }
    list.AddPicture(AnyPicture(), {0, 0, 100, 100});
    list.AddRect({0, 0, 100, 100}, Opaque);
    OcclusionPlan plan;
    plan.Plan(list, Output);
    EXPECT_TRUE(plan.VisibleParts(0).empty()) << "hidden by the large rectangle";
    EXPECT_TRUE(plan.VisibleParts(81).empty()) << "hidden by the large rectangle after it";
}

} // namespace
} // namespace platform::paint
