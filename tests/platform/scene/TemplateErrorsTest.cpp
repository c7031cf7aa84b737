/*
 * Feeds broken templates to the loader and checks that each one ends in a TemplateError whose
 * message says where and what the problem is. Each BadFile row becomes one run of the parametrised
 * test: the fixture registers the test controllers, the test writes helper templates and the row's
 * JSON as "UIBad", then loads it and searches the message for the row's fragments. A separate test
 * covers names that match no template, including ones shaped like paths.
 */
#include "TestControllers.h"
#include "UiTestAssets.h"

#include "platform/scene/TemplateError.h"
#include "platform/scene/TemplateLibrary.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// One row of the table. Label becomes the suffix of the test's name, so it must be unique within
// the suite and use only letters, digits and underscores.
struct BadFile {
    const char* Label;
    // The whole file text, not just an element. It is saved under the name "UIBad", so it must
    // also declare "UIBad" unless a mismatch is the fault being tested.
    std::string Json;
    std::vector<std::string> Fragments; // all must appear in the message
};

// GoogleTest builds a new fixture object for each row, so no row reuses the UiTestAssets of
// another.
class TemplateErrorsTest : public ::testing::TestWithParam<BadFile> {
protected:
    // Rows such as ControllerAsComponent expect "PanelController" to be recognised as a
    // controller; without registration the loader would have no way to tell it from an unknown
    // type.
    void SetUp() override { RegisterTestControllers(); }
    UiTestAssets assets;
};

TEST_P(TemplateErrorsTest, NamesTheFileTheElementAndTheProblem) {
    const BadFile& bad = GetParam();
    assets.WriteTemplate(
        "UIChild", R"({"template": "UIChild", "root": {"name": "Child", "children": [{"name": "Leaf"}]}})");
    // The two loop templates include each other: the root of UILoopA is UILoopB, and UILoopB has
    // UILoopA as a child. The NestedCycle row enters from outside, so the chain is UIBad, UILoopA,
    // UILoopB, UILoopA, and the loader must stop there instead of recursing without end.
    assets.WriteTemplate("UILoopA", R"({"template": "UILoopA", "root": {"template": "UILoopB"}})");
    assets.WriteTemplate(
        "UILoopB",
        R"({"template": "UILoopB", "root": {"name": "B", "children": [{"template": "UILoopA"}]}})");
    // Written last under a fixed name, which is why the rows can expect "ui/templates/UIBad.json"
    // in their messages.
    assets.WriteTemplate("UIBad", bad.Json);
    // The result is dropped because the call is made for its effect; like the other tests, this
    // one has its harness before it asks for TemplateLibrary::Current().
    assets.Harness();
    try {
        TemplateLibrary::Current().LoadTemplate("UIBad");
        // Reached only when the load returns normally. An exception of another type is not caught
        // below, so GoogleTest reports that as a failure too.
        FAIL() << "loaded without an error";
    } catch (const TemplateError& e) {
        std::string message = e.what();
        for (const auto& fragment : bad.Fragments) {
            // Matching substrings leaves the rest of the wording free to change. EXPECT keeps the
            // loop going, so one run lists all the fragments that are missing.
            EXPECT_NE(message.find(fragment), std::string::npos)
                << "missing \"" << fragment << "\" in: " << message;
        }
    }
}

// Wraps one child element in a valid UIBad file, so the fault lies in the child alone and its path
// starts with "UIDialog/Box/". The closing text ends, in order, the list in Box, Box, the root's
// list, the root and the file. The argument must be a complete JSON object, since it is pasted in
// unchecked.
std::string Dialog(const char* boxChild) {
    return std::string(R"({"template": "UIBad", "root": {"name": "UIDialog", "children": [
        {"name": "Box", "children": [)") +
           boxChild + "]}]}}";
}

// Elements nested levels deep.
std::string Deep(int levels) {
    // Each level opens an object and a list, which the second loop closes in reverse order.
    // Deep(2) gives a, a, leaf, so the chain is always one element longer than the argument.
    std::string text = R"({"template": "UIBad", "root": )";
    for (int i = 0; i < levels; ++i) {
        text += R"({"name": "a", "children": [)";
    }
    text += R"({"name": "leaf"})";
    for (int i = 0; i < levels; ++i) {
        text += "]}";
    }
    text += "}";
    return text;
}

// In MalformedJson the second line starts with two spaces, which puts the first comma after "A" in
// column 23 and the surplus one in column 24, the column expected. MissingName expects "?" where
// the path would show the name. TooDeep passes 70, well beyond the limit of 64, so it does not pin
// down the exact boundary. The lambda at the end turns each Label into the test's name, so a
// single row can be run with a filter.
INSTANTIATE_TEST_SUITE_P(
    Files, TemplateErrorsTest,
    ::testing::Values(
        BadFile{"MalformedJson",
                "{\"template\": \"UIBad\",\n  \"root\": {\"name\": \"A\",,}\n}",
                {"ui/templates/UIBad.json", "malformed JSON at line 2, column 24"}},
        BadFile{"TruncatedJson",
                "{\"template\": \"UIBad\", \"root\": {",
                {"ui/templates/UIBad.json", "malformed JSON at line 1"}},
        BadFile{"UnknownComponent",
                Dialog(R"({"name": "Accept", "components": [{"type": "Buttn"}]})"),
                {"ui/templates/UIBad.json", "UIDialog/Box/Accept", "unknown component \"Buttn\""}},
        BadFile{"ComponentWithoutType",
                Dialog(R"({"name": "Accept", "components": [{"color": "#ffffff"}]})"),
                {"UIDialog/Box/Accept", "components[0] needs a \"type\""}},
        BadFile{"WrongPropertyType",
                Dialog(R"({"name": "Label", "components": [{"type": "Text", "text": "Ok", "size": "big"}]})"),
                {"UIDialog/Box/Label", "Text property \"size\" must be a number"}},
        BadFile{"BadColour",
                Dialog(R"({"name": "Bg", "components": [{"type": "Image", "color": "#12345"}]})"),
                {"UIDialog/Box/Bg", "Image property \"color\" must be a colour"}},
        BadFile{"BadChoice",
                Dialog(R"({"name": "T", "components": [{"type": "Text", "alignment": "Middle"}]})"),
                {"UIDialog/Box/T", "\"alignment\" must be one of", "\"MiddleCenter\""}},
        BadFile{"UnknownProperty",
                Dialog(R"({"name": "G", "components": [{"type": "OpacityGroup", "opacty": 1}]})"),
                {"UIDialog/Box/G", "unknown OpacityGroup property \"opacty\""}},
        BadFile{"UnknownElementKey",
                Dialog(R"({"name": "G", "positon": [0, 0]})"),
                {"UIDialog/Box/G", "unknown element property \"positon\""}},
        BadFile{"GeometryNotAPair",
                Dialog(R"({"name": "G", "size": [10]})"),
                {"UIDialog/Box/G", "property \"size\" must be a list of 2 numbers"}},
        BadFile{"SizeAndSizeDelta",
                Dialog(R"({"name": "G", "size": [1, 1], "sizeDelta": [0, 0]})"),
                {"UIDialog/Box/G", "either \"size\" or \"sizeDelta\""}},
        BadFile{"MissingName", Dialog(R"({"tag": "X"})"), {"UIDialog/Box/?", "needs a \"name\""}},
        BadFile{"NameWithSlash", Dialog(R"({"name": "A/B"})"), {"must not be empty, hold \"/\""}},
        BadFile{
            "MissingLinkTarget",
            Dialog(R"({"name": "List", "components": [{"type": "ScrollRect", "content": "Viewport/Content"}],
                           "children": [{"name": "Viewport"}]})"),
            {"UIDialog/Box/List",
             "ScrollRect property \"content\": no element at path \"Viewport/Content\""}},
        BadFile{"ButtonTargetMissing",
                Dialog(R"({"name": "Ok", "components": [{"type": "Button", "target": "#3"}]})"),
                {"UIDialog/Box/Ok", "no element at path \"#3\""}},
        BadFile{"UnknownNestedTemplate",
                Dialog(R"({"template": "UINothing", "name": "Accept"})"),
                {"ui/templates/UIBad.json", "UIDialog/Box/Accept", "unknown template \"UINothing\""}},
        BadFile{
            "NestedCycle", R"({"template": "UIBad", "root": {"template": "UILoopA"}})", {"includes itself"}},
        BadFile{"NameDiffersFromFile",
                R"({"template": "UIOther", "root": {"name": "A"}})",
                {"ui/templates/UIBad.json", "declares template \"UIOther\""}},
        BadFile{"NoRoot", R"({"template": "UIBad"})", {"missing \"root\""}},
        BadFile{"MissingPicture",
                Dialog(R"({"name": "Logo", "components": [{"type": "Image", "picture": "ui/none.png"}]})"),
                {"UIDialog/Box/Logo", "picture \"ui/none.png\" cannot be loaded"}},
        BadFile{"PictureOutsideAssets",
                Dialog(R"({"name": "Logo", "components": [{"type": "Image", "picture": "../secret.png"}]})"),
                {"UIDialog/Box/Logo", "not a relative path inside the assets folder"}},
        BadFile{
            "UnknownController",
            R"({"template": "UIBad", "root": {"name": "Root"}, "controllers": [{"type": "NoSuchController"}]})",
            {"ui/templates/UIBad.json", "Root", "unknown controller \"NoSuchController\""}},
        BadFile{
            "ControllerAsComponent",
            R"({"template": "UIBad", "root": {"name": "Root", "components": [{"type": "PanelController"}]}})",
            {"Root", "\"PanelController\" is a controller"}},
        BadFile{"ComponentAsController",
                R"({"template": "UIBad", "root": {"name": "Root"}, "controllers": [{"type": "Image"}]})",
                {"\"Image\" is a component, not a controller"}},
        BadFile{
            "BindingToMissingChild",
            R"({"template": "UIBad", "root": {"name": "Root", "children": [{"name": "Header", "children": [{"name": "Title"}]}]},
                    "controllers": [{"type": "PanelController", "element": "Header",
                                     "fields": {"Title": "Header/Titel"}}]})",
            {"ui/templates/UIBad.json", "Root/Header", "controllers[0] (PanelController) field \"Title\"",
             "no element at path \"Header/Titel\""}},
        BadFile{"ControllerOnMissingElement",
                R"({"template": "UIBad", "root": {"name": "Root"},
                    "controllers": [{"type": "PanelController", "element": "Body"}]})",
                {"Root/Body", "no element at path \"Body\""}},
        BadFile{"UnknownField",
                R"({"template": "UIBad", "root": {"name": "Root"},
                    "controllers": [{"type": "PanelController", "fields": {"Titel": ""}}]})",
                {"field \"Titel\": PanelController has no such field"}},
        BadFile{"ValueFieldOfWrongType",
                R"({"template": "UIBad", "root": {"name": "Root"},
                    "controllers": [{"type": "PanelController", "fields": {"Speed": "fast"}}]})",
                {"field \"Speed\" must be a number"}},
        BadFile{"PathFieldGivenANumber",
                R"({"template": "UIBad", "root": {"name": "Root"},
                    "controllers": [{"type": "PanelController", "fields": {"Panel": 3}}]})",
                {"field \"Panel\" must be a path to an element"}},
        BadFile{"ListFieldWithAMissingPath",
                R"({"template": "UIBad", "root": {"name": "Root", "children": [{"name": "A"}]},
                    "controllers": [{"type": "PanelController", "fields": {"Items": ["A", "B"]}}]})",
                {"field \"Items\": no element at path \"B\""}},
        BadFile{"TooDeep", Deep(70), {"elements nested deeper than 64"}}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.Label); });

TEST(TemplateLibraryTest, UnknownTemplatesAndUnsafeNamesDoNotExist) {
    UiTestAssets assets;
    // This template really exists, so "../templates/UIPanel" and "ui/templates/UIPanel" below lead
    // to a file that is there. They must be refused for the form of the name, not because nothing
    // is found.
    assets.WriteTemplate("UIPanel", R"({"template": "UIPanel", "root": {"name": "Panel"}})");
    assets.Harness();
    auto& library = TemplateLibrary::Current();
    EXPECT_TRUE(library.TemplateExists("UIPanel"));
    // Both calls must agree on each name: the query answers false without throwing, while the load
    // throws. The name is streamed into the failure text, since the loop would otherwise hide
    // which one failed.
    for (const char* name :
         {"UIMissing", "", "../templates/UIPanel", "ui/templates/UIPanel", "..", ".hidden"}) {
        EXPECT_FALSE(library.TemplateExists(name)) << name;
        EXPECT_THROW(library.LoadTemplate(name), TemplateError) << name;
    }
    try {
        // Goes through Templates::Instantiate to check that the error also reaches callers who
        // never touch the library, and that it names the file that was looked for.
        Templates::Instantiate("UIMissing", assets.Harness().Scenes().SceneRoot());
        FAIL();
    } catch (const TemplateError& e) {
        EXPECT_NE(std::string(e.what()).find("ui/templates/UIMissing.json: no template of this name"),
                  std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace platform
