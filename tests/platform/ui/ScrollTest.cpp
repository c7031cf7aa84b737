#include "UiFixture.h"

#include "platform/ui/Image.h"
#include "platform/ui/PinchZoomScrollView.h"
#include "platform/ui/ScrollRect.h"

#include <cmath>
#include <vector>

namespace platform {
namespace {

// A vertical list: a viewport of 200 × 300 units at (0, 100) and content 1000 units tall whose
// top starts at the viewport's top.
class ScrollTest : public UiTest {
protected:
    Element* viewport = Box("viewport", {0, 100, 200, 300});
    ScrollRect* scroll = viewport->AddComponent<ScrollRect>();
    Element* content = viewport->AddChild("content");

    void SetUp() override {
        viewport->AddComponent<Image>();
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 1000});
        scroll->SetContent(content);
        scroll->SetViewport(viewport);
        scroll->Horizontal = false;
    }

    float Y() const { return content->AnchoredPosition().Y; }

    // A drag from (100, fromY) to toY in steps of the given size, one step per frame.
    void DragVertically(float fromY, float toY, float step) {
        input.PressAt({100, fromY});
        Frame();
        float dir = toY > fromY ? 1.0f : -1.0f;
        for (float y = fromY + dir * step; dir * (toY - y) >= 0; y += dir * step) {
            input.MoveTo({100, y});
            Frame();
        }
    }
};

TEST_F(ScrollTest, NormalisedPositionRunsFromBottomToTop) {
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(Y(), 700, 0.01);
    EXPECT_NEAR(content->WorldRect().Y, 100, 0.01); // the content's bottom meets the viewport's
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(Y(), 350, 0.01);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.5f, 1e-4);
    // Content shorter than the view rests at the top and reads as the top.
    content->SetSizeDelta({0, 100});
    scroll->SetVerticalNormalizedPosition(1);
    EXPECT_NEAR(Y(), 0, 0.01);
}

TEST_F(ScrollTest, PullingBeyondTheEndResistsAndSpringsBack) {
    std::vector<float> reported;
    int begins = 0, ends = 0;
    auto moved = scroll->AddValueChangedHandler([&](Vec2 p) { reported.push_back(p.Y); });
    auto began = scroll->AddBeginDragHandler([&](const PointerEvent&) { ++begins; });
    auto ended = scroll->AddEndDragHandler([&](const PointerEvent&) { ++ends; });
    input.PressAt({100, 250});
    Frame();
    input.MoveTo({100, 240}); // the drag begins here
    Frame();
    input.MoveTo({100, 140}); // 100 units down, beyond the top end
    Frame();
    // (1 − 1 / (100 × 0.55 / 300 + 1)) × 300 = 46.48 units of the 100 are followed.
    EXPECT_NEAR(Y(), -46.48f, 0.05);
    input.Release();
    Frame();
    float previous = Y();
    EXPECT_LT(previous, 0);
    for (int i = 0; i < 60; ++i) {
        Frame();
        EXPECT_GE(Y(), previous - 1e-4f); // back towards the end, never away
        EXPECT_LE(Y(), 0.0f);
        previous = Y();
    }
    EXPECT_NEAR(Y(), 0, 0.5);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    ASSERT_FALSE(reported.empty());
    EXPECT_GT(reported.front(), 1.0f); // beyond the top end while pulled
    EXPECT_NEAR(reported.back(), 1.0f, 0.01);
}

TEST_F(ScrollTest, InertiaCarriesTheContentOnAndDecelerates) {
    // The drag begins once the pointer passed the threshold, at 170: the content follows 80 units.
    DragVertically(150, 250, 20);
    EXPECT_NEAR(Y(), 80, 0.01);
    input.Release();
    Frame();
    float atRelease = Y();
    EXPECT_GT(atRelease, 80);
    float speed = scroll->Velocity().Y;
    EXPECT_GT(speed, 300);
    Frame(30); // half a second later: further on, slower
    EXPECT_GT(Y(), atRelease + 50);
    EXPECT_LT(scroll->Velocity().Y, speed);
    EXPECT_GT(scroll->Velocity().Y, 0);
    Frame(600);
    EXPECT_EQ(scroll->Velocity().Y, 0);
    float rest = Y();
    Frame(10);
    EXPECT_EQ(Y(), rest);
    EXPECT_LE(rest, 700 + 0.5f);

    // A press stops a glide at once.
    scroll->SetVerticalNormalizedPosition(1);
    DragVertically(150, 250, 20);
    input.Release();
    Frame(5);
    input.PressAt({100, 200});
    Frame();
    EXPECT_EQ(scroll->Velocity().Y, 0);
    float held = Y();
    Frame(5);
    EXPECT_EQ(Y(), held);
    input.Release();
    Frame();

    // Without inertia the content stops where the finger left it.
    scroll->Inertia = false;
    scroll->SetVerticalNormalizedPosition(1);
    DragVertically(150, 250, 20);
    input.Release();
    Frame(30);
    EXPECT_NEAR(Y(), 80, 0.01);
}

TEST_F(ScrollTest, ClampedContentNeverLeavesTheView) {
    scroll->Movement = ScrollMovement::Clamped;
    DragVertically(250, 100, 25);
    EXPECT_EQ(Y(), 0);
    input.Release();
    Frame(10);
    EXPECT_EQ(Y(), 0);
    scroll->SetEnabled(false); // a switched-off scroll view ignores drags
    DragVertically(100, 250, 25);
    input.Release();
    Frame();
    EXPECT_EQ(Y(), 0);
}

TEST_F(ScrollTest, ContentOutsideTheViewportIsClippedInDrawingAndHitTesting) {
    Element* row = content->AddChild("row");
    row->SetAnchors({0, 1}, {1, 1});
    row->SetPivot({0.5f, 1});
    row->SetSizeDelta({0, 50});
    row->SetAnchoredPosition({0, -320}); // below the viewport's bottom edge
    row->AddComponent<Image>();
    EXPECT_EQ(canvas.HitTestTop({100, 75}), nullptr);
    EXPECT_EQ(canvas.HitTestTop({100, 150}), viewport);
    scroll->SetVerticalNormalizedPosition(0.5f); // up 350: the row spans 380 to 430, cut at 400
    EXPECT_EQ(canvas.HitTestTop({100, 390}), row);
    EXPECT_EQ(canvas.HitTestTop({100, 410}), nullptr);
    canvas.BuildDrawList();
    auto& commands = canvas.GetDrawList().Commands();
    ASSERT_EQ(commands.size(), 4u); // viewport, clip push, row, clip pop
    EXPECT_TRUE(std::holds_alternative<PushClipCommand>(commands[1]));
    EXPECT_EQ(std::get<PushClipCommand>(commands[1]).Rect, (PixelRect{0, 240, 200, 300}));
}

class PinchTest : public UiTest {
protected:
    Element* view = Box("map", {0, 0, 300, 300});
    PinchZoomScrollView* zoom = view->AddComponent<PinchZoomScrollView>();
    Element* content = view->AddChild("content");
    Element* marker = content->AddChild("marker");

    void SetUp() override {
        view->AddComponent<Image>();
        content->SetSizeDelta({600, 600});
        zoom->SetContent(content);
        zoom->SetViewport(view);
        zoom->Movement = ScrollMovement::Unrestricted;
        marker->SetSizeDelta({20, 20});
        marker->SetLocalPosition({100, 50});
        zoom->KeepNormalSize({marker});
    }
};

TEST_F(PinchTest, ZoomKeepsThePointUnderThePinchAndTheMarkersSize) {
    Vec2 centre{150, 150};
    zoom->ZoomBy(2, centre);
    EXPECT_FLOAT_EQ(zoom->Zoom(), 2);
    EXPECT_EQ(content->WorldPosition(), centre);
    EXPECT_EQ(marker->WorldPosition(), Vec2(150 + 200, 150 + 100)); // it stays on its spot
    ExpectRectNear(marker->WorldRect(), {340, 240, 20, 20});        // at its normal size
    EXPECT_NEAR(content->WorldRect().Width, 1200, 0.01);

    zoom->SetZoom(1, centre);
    Vec2 corner{50, 50};
    zoom->ZoomBy(2, corner);
    EXPECT_EQ(content->WorldPosition(), Vec2(250, 250));
    EXPECT_EQ(content->LocalToWorld(content->WorldToLocal(corner)), corner);
    EXPECT_NEAR(marker->WorldRect().Width, 20, 0.01);

    zoom->ZoomBy(100, corner);
    EXPECT_FLOAT_EQ(zoom->Zoom(), zoom->MaxZoom);
    zoom->ZoomBy(0.001f, corner);
    EXPECT_FLOAT_EQ(zoom->Zoom(), zoom->MinZoom);
}

TEST_F(PinchTest, TwoFingersOrControlWheelZoom) {
    input.PressAt({100, 150});
    input.SecondPressAt({200, 150});
    Frame();
    input.SecondMoveTo({250, 150});
    Frame();
    EXPECT_NEAR(zoom->Zoom(), 1.5f, 1e-4);
    EXPECT_NEAR(marker->WorldRect().Width, 20, 0.01);
    input.SecondRelease();
    input.Release();
    Frame(2);
    EXPECT_NEAR(zoom->Zoom(), 1.5f, 1e-4);

    input.MoveTo({150, 150});
    input.Wheel({0, 2}, KeyModifiers::Control);
    Frame();
    EXPECT_NEAR(zoom->Zoom(), 1.5f * 1.1f * 1.1f, 1e-4);
    // Markers added later follow the current zoom as well.
    Element* late = content->AddChild("late");
    late->SetSizeDelta({30, 30});
    zoom->AddKeepNormalSize(late);
    EXPECT_NEAR(late->WorldRect().Width, 30, 0.01);
}

} // namespace
} // namespace platform
