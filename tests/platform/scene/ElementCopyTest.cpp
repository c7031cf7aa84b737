/*
 * Checks CopyElement on a tree it can copy and on one it must refuse. The first case compares
 * dumps of the copy and its original, then a few live values; the second looks for leftovers under
 * the parent after the throw.
 */
#include "UiTestAssets.h"

#include "platform/scene/ElementCopy.h"
#include "platform/scene/ElementState.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The tree dump writes every declared property, so a copy that dumps like its original carries
// everything a file could have set.
TEST(ElementCopyTest, ACopyDumpsLikeItsOriginal) {
    UiTestAssets assets;
    assets.WritePicture("ui/pictures/frame.png", 30, 30, {10, 20, 30, 255});
    // The values are chosen to be distinctive, and Frame is inactive, so the comparison also
    // covers a child that is switched off.
    assets.WriteTemplate("Card", R"({
      "template": "Card",
      "root": {
        "name": "Card", "tag": "CardTag", "pivot": [0, 1], "size": [200, 120], "position": [5, -7],
        "clip": true,
        "components": [{"type": "OpacityGroup", "alpha": 0.5, "interactable": false},
                       {"type": "LayoutElement", "preferredHeight": 90, "flexibleWidth": 1, "priority": 2}],
        "children": [
          {"name": "Title", "anchors": {"min": [0, 0], "max": [1, 1]}, "sizeDelta": [-16, -8],
           "components": [{"type": "Text", "text": "Cím <b>félkövér</b>", "size": 16, "family": "Serif",
                           "bold": true, "alignment": "MiddleCenter", "lineSpacing": 1.3, "letterSpacing": 0.5,
                           "color": "#336699", "shadowColor": "#00000080", "shadowOffset": [2, -2],
                           "raycastTarget": false}]},
          {"name": "Frame", "active": false, "size": [30, 30],
           "components": [{"type": "Image", "picture": "ui/pictures/frame.png", "imageType": "Sliced",
                           "border": [4, 4, 4, 4], "color": "#ff000080", "cornerRadius": 3}]}
        ]
      }
    })");
    SceneHarness& h = assets.Harness();
    Element& root = h.GetCanvas().Root();
    Element* original = Templates::Instantiate("Card", root);
    // This text is not in the template, so the copy gets it only if it reads the live component.
    original->GetComponentInChildren<Text>(IncludeInactive::Yes)->SetText("changed at run time");
    Element* copy = CopyElement(*original, root);
    h.RunFrames(1);
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->Parent(), &root);
    // Each tree is passed as its own second argument, so both dumps are made on the same terms.
    EXPECT_EQ(DumpElementTree(*copy, *copy), DumpElementTree(*original, *original));
    EXPECT_EQ(copy->Child(0)->GetComponent<Text>()->GetText(), "changed at run time");
    EXPECT_EQ(copy->Child(1)->GetComponent<Image>()->GetPicture(),
              original->Child(1)->GetComponent<Image>()->GetPicture());
}

TEST(ElementCopyTest, AComponentThatLinksElsewhereIsRefusedAndNothingIsLeft) {
    UiTestAssets assets;
    SceneHarness& h = assets.Harness();
    Element& root = h.GetCanvas().Root();
    Element* original = root.AddChild("WithButton");
    original->AddChild("Label")->AddComponent<Text>();
    original->AddComponent<Button>();
    // Counted after the original is in place: a half-built copy left under the root would raise
    // the number by one.
    const size_t before = root.ChildCount();
    EXPECT_THROW(CopyElement(*original, root), Failure);
    EXPECT_EQ(root.ChildCount(), before);
}

} // namespace
} // namespace platform
