/*
 * Declares a small gauge component and checks what its declaration gives: loading from JSON, range
 * and choice checks, links to other components, and dumping. The fixture wraps a gauge's JSON in a
 * fixed tree, Root with Dial below it, which Parse turns into a document and Make into live
 * elements. The expected messages therefore contain both the property and the path Root/Dial.
 */
#include "UiTestAssets.h"

#include "platform/scene/ComponentTypes.h"
#include "platform/scene/ElementState.h"
#include "platform/scene/Instantiator.h"
#include "platform/scene/TemplateError.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

enum class GaugeMode { Linear, Round };

// A component declared the way every component is: one line per property.
class Gauge : public Component {
public:
    // Level goes through its getter and setter, the others straight to the member. A check on one
    // property sees that value alone, while the last check sees which properties were given
    // together.
    static void DeclareProperties(PropertyList<Gauge>& list) {
        list.Property("level", &Gauge::Level, &Gauge::SetLevel)
            .Check([](float level) { return level >= 0 && level <= 1; }, "must be from 0 to 1");
        list.Property("mode", &Gauge::Mode)
            .Choices({{"Linear", GaugeMode::Linear}, {"Round", GaugeMode::Round}});
        list.Property("caption", &Gauge::Caption);
        list.Property("ticks", &Gauge::Ticks);
        // The file gives a path and the member receives the Text found there; "text" is the word
        // the error uses when that element lacks one.
        list.Property("label", &Gauge::Label).Needs("text");
        // There is no way to read it back, so the dump leaves it out. A "bump" of 2 takes the
        // counter from 0 to 2.
        list.WriteOnly<int>("bump", [](Gauge& gauge, int times) { gauge.bumps += times; });
        // An empty string means the combination is accepted; other text is the error message.
        list.Check([](const PropertyValues& values) -> std::string {
            return values.Has("label") && !values.Has("caption")
                       ? "Gauge property \"label\" needs \"caption\""
                       : "";
        });
    }

    float Level() const { return level_; }
    void SetLevel(float level) {
        level_ = level;
        // Lets a test tell one call of the setter from several, or from none.
        ++sets;
    }

    GaugeMode Mode = GaugeMode::Linear;
    std::string Caption;
    std::vector<int> Ticks;
    Text* Label = nullptr;
    int sets = 0;
    int bumps = 0;

private:
    // Differs from the 0.25 the test loads, so a value that was not set shows up.
    float level_ = 0.5f;
};

// Inherits the declaration of its base without one of its own.
class TallGauge : public Gauge {};

class PropertyDeclarationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The JSON names components by these strings, so they are registered before a test parses
        // anything.
        ComponentTypes::Register<Gauge>("Gauge");
        ComponentTypes::Register<TallGauge>("TallGauge");
    }

    // A dial with the gauge, and below it a text and a plain element to link to.
    std::shared_ptr<const UiDocument> Parse(const std::string& gauge) {
        // Asked for without using the result, so that the harness exists before the current
        // library is fetched.
        assets.Harness();
        return TemplateLibrary::Current().ParseTemplate(
            R"({"template": "UIGauge", "root": {"name": "Root", "children": [{"name": "Dial", "components": [)" +
                gauge +
                R"(], "children": [{"name": "Caption", "components": [{"type": "Text"}]}, {"name": "Plain"}]}]}})",
            "UIGauge.json");
    }
    Element* Make(const std::string& gauge) {
        // The temporary document lives until the end of this statement, so it outlasts the call
        // that builds from it.
        return Instantiator::Instantiate(*Parse(gauge), assets.Harness().Scenes().SceneRoot());
    }

    UiTestAssets assets;
};

TEST_F(PropertyDeclarationTest, TheLoaderSetsTheDeclaredPropertiesAndTheDumpReadsThemBack) {
    for (const char* type : {"Gauge", "TallGauge"}) {
        Element* root = Make(
            std::string(R"({"type": ")") + type +
            R"(", "level": 0.25, "mode": "Round", "caption": "Fuel", "ticks": [0, 5], "label": "Caption", "bump": 2})");
        Element& dial = *root->Child(0);
        // Looking up the base type finds the TallGauge of the second round as well.
        auto* gauge = dial.GetComponent<Gauge>();
        ASSERT_NE(gauge, nullptr) << type;
        EXPECT_FLOAT_EQ(gauge->Level(), 0.25f);
        EXPECT_EQ(gauge->sets, 1) << "set once, through its setter";
        EXPECT_EQ(gauge->Mode, GaugeMode::Round);
        EXPECT_EQ(gauge->Label, dial.Child(0)->GetComponent<Text>())
            << "links are resolved once the tree exists";
        EXPECT_EQ(gauge->bumps, 2);
        // The file wrote the link as "Caption", below the dial, while the dump writes it from the
        // root passed in, hence "Dial/Caption".
        EXPECT_EQ(DumpProperties(*gauge, *root), nlohmann::json({{"level", 0.25},
                                                                 {"mode", "Round"},
                                                                 {"caption", "Fuel"},
                                                                 {"ticks", {0, 5}},
                                                                 {"label", "Dial/Caption"}}))
            << "write-only properties are not dumped";
    }
}

TEST_F(PropertyDeclarationTest, TheDeclarationChecksWhatTheFileGives) {
    struct Bad {
        std::string Gauge;
        std::string Message;
    };
    // These go through Parse alone, so each mistake must be reported before any element is built,
    // even a link whose path leads nowhere.
    for (const Bad& bad : {
             Bad{R"({"type": "Gauge", "level": 2})", "Gauge property \"level\" must be from 0 to 1"},
             Bad{R"({"type": "Gauge", "level": "full"})", "Gauge property \"level\" must be a number"},
             Bad{R"({"type": "Gauge", "ticks": [1, 2.5]})",
                 "Gauge property \"ticks\" must be a list of whole numbers"},
             Bad{R"({"type": "Gauge", "mode": "Square"})",
                 "Gauge property \"mode\" must be one of \"Linear\", \"Round\""},
             Bad{R"({"type": "Gauge", "caption": "x", "label": "Nowhere"})",
                 "Gauge property \"label\": no element at path \"Nowhere\" below this element"},
             Bad{R"({"type": "Gauge", "label": "Caption"})", "Gauge property \"label\" needs \"caption\""},
             Bad{R"({"type": "TallGauge", "levels": 1})", "unknown TallGauge property \"levels\""},
         }) {
        try {
            Parse(bad.Gauge);
            // Records the failure and carries on with the next entry, where FAIL would leave the
            // test.
            ADD_FAILURE() << "loaded: " << bad.Gauge;
        } catch (const TemplateError& e) {
            EXPECT_NE(std::string(e.what()).find(bad.Message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Root/Dial"), std::string::npos) << e.what();
        }
    }
}

TEST_F(PropertyDeclarationTest, ALinkToAnElementWithoutTheComponentNamesWhatIsMissing) {
    try {
        // "Plain" does exist below the dial, so the path is right and the missing component is
        // what gets reported.
        Make(R"({"type": "Gauge", "caption": "x", "label": "Plain"})");
        FAIL() << "instantiated";
    } catch (const TemplateError& e) {
        EXPECT_NE(
            std::string(e.what()).find("Gauge property \"label\": the element at \"Plain\" has no text"),
            std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace platform
