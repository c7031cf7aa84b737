/*
 * Writes small templates, instantiates them under the scene root and checks the elements that come
 * out: geometry, components, links between elements, nested templates and controller fields. Most
 * tests go through Make, which also updates the canvas layout, so world rectangles can be read
 * straight away. The failure test calls Templates::Instantiate itself and compares counts taken
 * before and after, to show that a half-built tree is removed.
 */
#include "TestControllers.h"
#include "UiTestAssets.h"

#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateError.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/VerticalLayoutGroup.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Shares the controller registration and the instantiation step; each test writes its own
// templates before calling Make.
class TemplateInstantiateTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestControllers(); }

    // Requires that the template is already written. The returned element sits under the scene
    // root, and the tests use the pointer without freeing it.
    Element* Make(const std::string& name) {
        Element* e = Templates::Instantiate(name, assets.Harness().Scenes().SceneRoot());
        // Layout groups place their children during this pass. Without it the list test could read
        // rectangles from before the children were stacked.
        assets.Harness().GetCanvas().UpdateLayout();
        return e;
    }

    UiTestAssets assets;
};

TEST_F(TemplateInstantiateTest, GeometryAndComponentsComeFromTheFile) {
    // The picture has to be on disk before the template that names it is built. Its width and
    // height differ, so swapped dimensions would show up in the native size check.
    assets.WritePicture("ui/pictures/logo.png", 40, 20, {255, 0, 0, 255});
    assets.WriteTemplate("UIPanel", R"({
      "template": "UIPanel",
      "root": {
        "name": "Panel", "tag": "PanelTag", "size": [200, 100], "position": [10, 20],
        "components": [{"type": "OpacityGroup", "alpha": 0.5, "interactable": false}],
        "children": [
          {"name": "Fill", "anchors": {"min": [0, 0], "max": [1, 1]}, "sizeDelta": [-20, -10],
           "components": [{"type": "Image", "color": "#336699"}]},
          {"name": "Title", "anchors": {"min": [0, 1], "max": [0, 1]}, "pivot": [0, 1], "size": [150, 30],
           "position": [5, -5], "scale": [2, 2],
           "components": [{"type": "Text", "text": "Hello", "size": 12, "color": [1, 1, 1],
                           "alignment": "MiddleCenter", "bold": true}]},
          {"name": "Logo", "active": false,
           "components": [{"type": "Image", "picture": "ui/pictures/logo.png", "nativeSize": true}]},
          {"name": "Button", "components": [{"type": "Image"}, {"type": "Button", "interactable": false}]}
        ]
      }
    })");
    Element* panel = Make("UIPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Name(), "Panel");
    EXPECT_EQ(panel->Tag(), "PanelTag");
    EXPECT_TRUE(panel->ActiveInHierarchy());
    // Centred in a 360 × 640 canvas, moved by (10, 20).
    EXPECT_EQ(panel->WorldRect(), (Rect{90, 290, 200, 100}));
    EXPECT_FLOAT_EQ(panel->GetComponent<OpacityGroup>()->Alpha(), 0.5f);
    EXPECT_FALSE(panel->GetComponent<OpacityGroup>()->Interactable());

    Element* fill = panel->FindChild("Fill");
    // The panel's corner is at x = (360 - 200) / 2 + 10 = 90 and y = (640 - 100) / 2 + 20 = 290.
    // Fill's anchors span the whole panel, so sizeDelta is added to the panel's size: 200 - 20 =
    // 180 and 100 - 10 = 90. The loss is shared by both sides, which moves the corner to 90 + 10 =
    // 100 and 290 + 5 = 295.
    EXPECT_EQ(fill->WorldRect(), (Rect{100, 295, 180, 90}));
    EXPECT_EQ(fill->GetComponent<Image>()->GetColor(), *Color::ParseHtml("#336699"));

    Element* title = panel->FindChild("Title");
    // Y grows upwards and a Rect starts at its bottom edge. The anchor is the panel's top left,
    // (90, 390), and the position moves it to (95, 385). The pivot is the title's own top left, so
    // scaling grows it right and down: 150 × 30 becomes 300 × 60, with its bottom at 385 - 60 =
    // 325.
    EXPECT_EQ(title->WorldRect(), (Rect{95, 325, 300, 60})); // top-left at (95, 385), scaled twice
    auto* text = title->GetComponent<Text>();
    EXPECT_EQ(text->GetText(), "Hello");
    EXPECT_EQ(text->FontSize(), 12);
    EXPECT_TRUE(text->Style().Bold);
    // The single word "MiddleCenter" sets two fields: Center is the horizontal part and Middle the
    // vertical one.
    EXPECT_EQ(text->Style().AlignH, TextAlignH::Center);
    EXPECT_EQ(text->Style().AlignV, TextAlignV::Middle);
    // The file lists three channels only, so this also checks that a colour without alpha equals
    // plain white.
    EXPECT_EQ(text->GetColor(), Color::White());

    Element* logo = panel->FindChild("Logo");
    // FindChild has to return inactive children too, and the picture must be loaded even though
    // the element starts out hidden.
    EXPECT_FALSE(logo->ActiveSelf());
    ASSERT_NE(logo->GetComponent<Image>()->GetPicture(), nullptr);
    EXPECT_EQ(logo->GetComponent<Image>()->GetPicture()->At(3, 3), (Rgba8{255, 0, 0, 255}));
    // The template gives Logo no size; "nativeSize" takes it from the 40 × 20 picture.
    EXPECT_EQ(logo->Size(), (Vec2{40, 20}));

    EXPECT_FALSE(panel->FindChild("Button")->GetComponent<Button>()->Interactable());
}

TEST_F(TemplateInstantiateTest, LayoutGroupsAndLinksWork) {
    // The ScrollRect sits on the root but links to elements further down the file, so its paths
    // can be resolved only once those children exist. The paths start at the element that holds
    // the component.
    assets.WriteTemplate("UIList", R"({
      "template": "UIList",
      "root": {
        "name": "List", "size": [100, 300],
        "components": [{"type": "ScrollRect", "content": "Viewport/Content", "viewport": "Viewport",
                        "horizontal": false, "movement": "Clamped"}],
        "children": [{"name": "Viewport", "anchors": {"min": [0, 0], "max": [1, 1]}, "sizeDelta": [0, 0],
          "children": [{"name": "Content", "anchors": {"min": [0, 1], "max": [1, 1]}, "pivot": [0.5, 1],
                        "sizeDelta": [0, 200],
            "components": [{"type": "VerticalLayoutGroup", "spacing": 10, "padding": {"top": 5},
                            "childForceExpandHeight": false}],
            "children": [
              {"name": "A", "components": [{"type": "LayoutElement", "preferredHeight": 40}]},
              {"name": "B", "components": [{"type": "LayoutElement", "preferredHeight": 60}]}
            ]}]}]
      }
    })");
    Element* list = Make("UIList");
    auto* scroll = list->GetComponent<ScrollRect>();
    EXPECT_EQ(scroll->Content(), Templates::Load("UIList") ? list->Find("Viewport/Content") : nullptr);
    EXPECT_EQ(scroll->Viewport(), list->FindChild("Viewport"));
    EXPECT_FALSE(scroll->Horizontal);
    EXPECT_EQ(scroll->Movement, ScrollMovement::Clamped);
    Element* content = list->Find("Viewport/Content");
    Rect a = content->FindChild("A")->WorldRect();
    Rect b = content->FindChild("B")->WorldRect();
    // Content is 200 high while its children need 5 + 40 + 10 + 60 = 115. With
    // "childForceExpandHeight" off, the remaining 85 stays empty and both children keep their
    // preferred heights.
    EXPECT_FLOAT_EQ(a.Height, 40);
    EXPECT_FLOAT_EQ(b.Height, 60);
    // Children are stacked from the top down, so A covers 5 to 45 below the top of Content and B
    // starts at 55. The first check measures between top edges, the second from A's bottom edge to
    // B's top.
    EXPECT_FLOAT_EQ(content->WorldRect().YMax() - a.YMax(), 5); // padding
    EXPECT_FLOAT_EQ(a.Y - b.YMax(), 10);                        // spacing
}

TEST_F(TemplateInstantiateTest, NestedTemplatesTakeOverridesAndExtras) {
    assets.WriteTemplate("UIButton", R"({
      "template": "UIButton",
      "root": {"name": "Button", "size": [80, 30],
               "components": [{"type": "Image"}, {"type": "Button"}],
               "children": [{"name": "Label", "components": [{"type": "Text", "text": "?"}]}]}
    })");
    // An entry with "template" pulls in UIButton's root, and the keys beside it override that root
    // for this one use. Accept changes only name and position; Decline also changes the active
    // flag and tag and adds a child.
    assets.WriteTemplate("UIBar", R"({
      "template": "UIBar",
      "root": {"name": "Bar", "size": [300, 40], "children": [
        {"template": "UIButton", "name": "Accept", "position": [-60, 0]},
        {"template": "UIButton", "name": "Decline", "position": [60, 0], "active": false, "tag": "No",
         "children": [{"name": "Icon"}]}
      ]}
    })");
    Element* bar = Make("UIBar");
    ASSERT_EQ(bar->ChildCount(), 2u);
    Element* accept = bar->Child(0);
    Element* decline = bar->Child(1);
    EXPECT_EQ(accept->Name(), "Accept");
    // The size is not given in UIBar, so it must come through from UIButton unchanged.
    EXPECT_EQ(accept->Size(), (Vec2{80, 30}));
    EXPECT_EQ(accept->AnchoredPosition(), (Vec2{-60, 0}));
    EXPECT_NE(accept->GetComponent<Button>(), nullptr);
    EXPECT_EQ(accept->FindChild("Label")->GetComponent<Text>()->GetText(), "?");
    EXPECT_FALSE(decline->ActiveSelf());
    EXPECT_EQ(decline->Tag(), "No");
    // Extra children are appended after the template's own: Label stays at index 0 and Icon
    // follows at index 1. Code that addresses a nested template's parts by position therefore
    // keeps working.
    ASSERT_EQ(decline->ChildCount(), 2u);
    EXPECT_EQ(decline->Child(1)->Name(), "Icon");
}

TEST_F(TemplateInstantiateTest, ControllerFieldsAreBoundBeforeItWakes) {
    // The field paths start at the template's root even though the controller sits on Panel, hence
    // "Panel/Title" and not "Title". A "#" step picks a child by index from zero, so "Panel/#1" is
    // Ok and "Items/#2" is I2. The same kind of path can yield an element or a component,
    // depending on the field it is bound to.
    assets.WriteTemplate("UIPanelWithController", R"({
      "template": "UIPanelWithController",
      "root": {"name": "Root", "children": [
        {"name": "Panel", "children": [
          {"name": "Title", "components": [{"type": "Text", "text": "T"}]},
          {"name": "Ok", "components": [{"type": "Image"}, {"type": "Button"}]}]},
        {"name": "Items", "children": [{"name": "I0"}, {"name": "I1"}, {"name": "I2"}]}
      ]},
      "controllers": [{"type": "PanelController", "element": "Panel", "fields": {
        "Panel": "Panel", "Title": "Panel/Title", "Ok": "Panel/#1", "Items": ["Items/#2", "Items/I0"],
        "Speed": 2.5, "Count": 7, "Flag": true, "Label": "hi", "Tint": "#ff000080", "Offset": [3, -4]
      }}]
    })");
    // The counter is static and shared by the tests in the process, so only the difference is
    // checked.
    int aliveBefore = PanelController::Alive;
    Element* root = Make("UIPanelWithController");
    auto* controller = root->FindChild("Panel")->GetComponent<PanelController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(PanelController::Alive, aliveBefore + 1);
    // Checked before any frame runs: waking is part of instantiation, and the fields must be
    // filled in by then.
    EXPECT_TRUE(controller->AwokeWithFields);
    EXPECT_EQ(controller->Panel.Get(), root->FindChild("Panel"));
    EXPECT_EQ(controller->Title, root->Find("Panel/Title")->GetComponent<Text>());
    EXPECT_EQ(controller->Ok.Get(), root->Find("Panel/Ok")->GetComponent<Button>());
    ASSERT_EQ(controller->Items.size(), 2u);
    // A list field keeps the order of the file, not the order of the children, so I2 comes before
    // I0.
    EXPECT_EQ(controller->Items[0].Get(), root->Find("Items/I2"));
    EXPECT_EQ(controller->Items[1].Get(), root->Find("Items/I0"));
    EXPECT_FLOAT_EQ(controller->Speed, 2.5f);
    EXPECT_EQ(controller->Count, 7);
    EXPECT_TRUE(controller->Flag);
    EXPECT_EQ(controller->Label, "hi");
    EXPECT_EQ(controller->Tint, *Color::ParseHtml("#ff000080"));
    EXPECT_EQ(controller->Offset, (Vec2{3, -4}));
    // Make runs no frames, so these two are the first: the controller starts once and is updated
    // once in each.
    assets.Harness().RunFrames(2);
    EXPECT_EQ(controller->Starts, 1);
    EXPECT_EQ(controller->Updates, 2);
}

TEST_F(TemplateInstantiateTest, AFailedInstantiationLeavesNothingBehind) {
    // The Title is an element without a Text: only the instantiation can tell.
    assets.WriteTemplate("UIWrongKind", R"({
      "template": "UIWrongKind",
      "root": {"name": "Root", "children": [{"name": "Title"}]},
      "controllers": [{"type": "PanelController", "fields": {"Title": "Title"}}]
    })");
    // The counts are read once the harness exists, so anything it adds to the scene itself does
    // not look like a leftover.
    Element& sceneRoot = assets.Harness().Scenes().SceneRoot();
    size_t before = sceneRoot.ChildCount();
    int aliveBefore = PanelController::Alive;
    try {
        Templates::Instantiate("UIWrongKind", sceneRoot);
        FAIL();
    } catch (const TemplateError& e) {
        std::string message = e.what();
        // The message must lead from the file to the element, the controller's index and type, and
        // then the field.
        EXPECT_NE(
            message.find(
                "ui/templates/UIWrongKind.json: Root: controllers[0] (PanelController) field \"Title\""),
            std::string::npos)
            << message;
        EXPECT_NE(message.find("has no component of the field's type"), std::string::npos) << message;
    }
    // Both counts are needed: the first shows that no element stays in the scene, the second that
    // the controller already created was destroyed too.
    EXPECT_EQ(sceneRoot.ChildCount(), before);
    EXPECT_EQ(PanelController::Alive, aliveBefore);
}

TEST_F(TemplateInstantiateTest, AnInactiveRootStaysInactiveAndEachInstanceIsFresh) {
    assets.WriteTemplate("UIHidden",
                         R"({"template": "UIHidden", "root": {"name": "Hidden", "active": false}})");
    Element* a = Make("UIHidden");
    Element* b = Make("UIHidden");
    // The library may share a loaded template between calls, but each call must build its own
    // elements.
    EXPECT_NE(a, b);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_FALSE(b->ActiveSelf());
    // New instances go to the end of the parent's children, so the second one must be last.
    EXPECT_EQ(
        assets.Harness().Scenes().SceneRoot().Child(assets.Harness().Scenes().SceneRoot().ChildCount() - 1),
        b);
}

} // namespace
} // namespace platform
