#include "UiFixture.h"

#include "platform/core/Log.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/PointerListener.h"
#include "platform/ui/ScrollRect.h"

#include <string>
#include <vector>

namespace platform {
namespace {

// Reads the back key and the primary pointer once per frame, the way widgets poll input.
class InputProbe : public Component {
public:
    std::vector<std::string> Seen;

protected:
    void Update() override {
        Input& input = GetElement().GetCanvas()->GetInput();
        std::string frame;
        frame += input.PointerPressed() ? "P" : "";
        frame += input.PointerHeld() ? "H" : "";
        frame += input.PointerReleased() ? "R" : "";
        frame += input.BackPressed() ? "B" : "";
        Seen.push_back(frame.empty() ? "-" : frame);
    }
};

TEST_F(UiTest, HitTestingFindsTopmostFirstAndRespectsGroupsClipsAndActivity) {
    Element* back = Box("back", {0, 0, 200, 200});
    back->AddComponent<Image>();
    Element* child = Box(*back, "child", {50, 50, 50, 50});
    child->AddComponent<Image>();
    Element* front = Box("front", {0, 0, 100, 100});
    front->AddComponent<Image>();
    Element* bare = Box("bare", {0, 0, 300, 300}); // no graphic: never hit
    (void)bare;
    EXPECT_EQ(canvas.HitTest({75, 75}), (std::vector<Element*>{front, child, back}));
    EXPECT_EQ(canvas.HitTest({150, 150}), (std::vector<Element*>{back}));

    front->SetActive(false);
    EXPECT_EQ(canvas.HitTestTop({75, 75}), child);
    front->SetActive(true);

    // A group that does not receive input takes its subtree out; one that only is not
    // interactable still catches the pointer.
    auto* group = front->AddComponent<OpacityGroup>();
    group->SetBlocksRaycasts(false);
    EXPECT_EQ(canvas.HitTestTop({75, 75}), child);
    group->SetBlocksRaycasts(true);
    group->SetInteractable(false);
    EXPECT_EQ(canvas.HitTestTop({75, 75}), front);

    // Clipping: a child outside its clipping parent is not hit there.
    back->SetClipping(Clipping::Children);
    Element* overhang = Box(*back, "overhang", {150, 150, 100, 100});
    overhang->AddComponent<Image>();
    EXPECT_EQ(canvas.HitTestTop({225, 225}), nullptr);
    EXPECT_EQ(canvas.HitTestTop({175, 175}), overhang);

    // A graphic that is no raycast target lets the pointer through.
    overhang->GetComponent<Image>()->SetRaycastTarget(false);
    EXPECT_EQ(canvas.HitTestTop({175, 175}), back);
}

TEST_F(UiTest, OpacityMultipliesDownTheTreeIntoTheDrawList) {
    Element* outer = Box("outer", {0, 0, 100, 100});
    outer->AddComponent<OpacityGroup>()->SetAlpha(0.5f);
    Element* inner = Box(*outer, "inner", {0, 0, 50, 50});
    inner->AddComponent<OpacityGroup>()->SetAlpha(0.5f);
    auto* image = inner->AddComponent<Image>();
    image->SetColor({1, 0, 0, 0.8f});
    EXPECT_FLOAT_EQ(OpacityGroup::EffectiveAlpha(*inner), 0.25f);
    canvas.BuildDrawList();
    ASSERT_EQ(canvas.GetDrawList().Commands().size(), 1u);
    EXPECT_FLOAT_EQ(std::get<DrawRectCommand>(canvas.GetDrawList().Commands()[0]).Fill.A, 0.2f);

    inner->GetComponent<OpacityGroup>()->SetIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(OpacityGroup::EffectiveAlpha(*inner), 0.5f);
    outer->GetComponent<OpacityGroup>()->SetAlpha(0);
    canvas.BuildDrawList();
    EXPECT_TRUE(canvas.GetDrawList().Empty()); // a transparent group hides its subtree
}

TEST_F(UiTest, TapClicksTheButtonUnderThePointerOnlyWhenInteractable) {
    Element* e = Box("button", {100, 100, 80, 40});
    e->AddComponent<Image>();
    auto* button = e->AddComponent<Button>();
    int clicks = 0;
    auto counting = button->AddClickHandler([&] { ++clicks; });
    input.Tap({140, 120});
    Frame();
    EXPECT_TRUE(button->Pressed());
    EXPECT_EQ(e->GetComponent<Image>()->TransitionTint(), button->PressedTint);
    EXPECT_EQ(clicks, 0);
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(e->GetComponent<Image>()->TransitionTint(), button->NormalTint);

    input.Tap({20, 20}); // beside it
    Frame(2);
    EXPECT_EQ(clicks, 1);

    // A group above that is not interactable makes it inert and tints it as disabled.
    Element* parentGroup = e; // the group may sit on the button's own element
    auto* group = parentGroup->AddComponent<OpacityGroup>();
    group->SetInteractable(false);
    Frame();
    EXPECT_EQ(e->GetComponent<Image>()->TransitionTint(), button->DisabledTint);
    input.Tap({140, 120});
    Frame(2);
    EXPECT_EQ(clicks, 1);
    group->SetInteractable(true);
    button->SetInteractable(false);
    input.Tap({140, 120});
    Frame(2);
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(true);
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(clicks, 2);

    // Handlers may be replaced while a click runs; a failing one does not stop the others.
    LogCapture log;
    counting.Reset();
    auto broken = button->AddClickHandler([] { throw std::runtime_error("handler broke"); });
    auto counting2 = button->AddClickHandler([&] { ++clicks; });
    input.Tap({140, 120});
    Frame(2);
    EXPECT_EQ(clicks, 3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "handler broke"));
}

TEST_F(UiTest, ADragGoesToThePressedElementAndSuppressesTheClick) {
    Element* area = Box("area", {0, 0, 200, 200});
    area->AddComponent<Image>();
    auto* listener = area->AddComponent<PointerListener>();
    std::vector<std::string> events;
    listener->BeginDrag = [&](const PointerEvent& e) {
        events.push_back("begin " + std::to_string(int(e.Position.X)));
    };
    listener->Drag = [&](const PointerEvent& e) {
        events.push_back("drag " + std::to_string(int(e.Position.X)));
    };
    listener->EndDrag = [&](const PointerEvent& e) {
        events.push_back("end " + std::to_string(int(e.Position.X)));
    };
    // A button inside the drag area: pressing it and dragging drags the area, not the button.
    Element* row = Box(*area, "row", {0, 0, 200, 50});
    row->AddComponent<Image>();
    auto* button = row->AddComponent<Button>();
    int clicks = 0;
    auto counting = button->AddClickHandler([&] { ++clicks; });

    input.PressAt({100, 25});
    Frame();
    input.MoveTo({102, 25}); // within the threshold: nothing yet
    Frame();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(button->Pressed());
    input.MoveTo({130, 25});
    Frame();
    input.MoveTo({260, 300}); // beyond the area: the drag stays with it
    Frame();
    input.Release();
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"begin 130", "drag 130", "drag 260", "end 260"}));
    EXPECT_FALSE(button->Pressed());
    EXPECT_EQ(clicks, 0);

    // A small wobble still clicks.
    input.PressAt({100, 25});
    Frame();
    input.MoveTo({103, 26});
    input.Release();
    Frame(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, InputEdgesAndTheBackKeyLastOneFrame) {
    auto* probe = canvas.Root().AddComponent<InputProbe>();
    input.Back();
    input.Back();
    input.Tap({10, 10});
    Frame(4);
    // Events keep their order: the second back press waits a frame, and so does what follows it.
    EXPECT_EQ(probe->Seen, (std::vector<std::string>{"B", "PHB", "R", "-"}));
    EXPECT_EQ(canvas.GetInput().PointerPosition(), Vec2(10, 10));
}

} // namespace
} // namespace platform
