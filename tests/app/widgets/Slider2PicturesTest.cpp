/*
 * Feeds Slider2 with picture files on disk and checks which become slides, in what order and with
 * which subtitles. Files are written to the simulated data folder, then a sequence from
 * AddMultipleImages turns each name into an address, requests it, decodes it and adds a slide.
 * Names that fail are logged as warnings and skipped. The pictures differ in width, so a slide can
 * be traced back to its file by size alone.
 */
#include "app/media/FileAddress.h"
#include "app/media/URLFixer.h"
#include "app/widgets/Slider2.h"
#include "app/widgets/SliderControllers.h"
#include "platform/core/Log.h"
#include "platform/gfx/PictureEncoder.h"
#include "platform/net/Network.h"
#include "platform/net/SimReachability.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/sim/SimPlatform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using guide::Slider2;
using platform::Element;
namespace fs = std::filesystem;

namespace {

// Serves both as the installed rule and, in the tests, to work out the address expected in a
// warning.
std::string GuideAddress(const std::string& path) {
    return guide::FileAddressForRequest(guide::URLFixer(path, false));
}

// A gallery in image-viewer layout filled from picture files in the data folder, read through the
// guide's own address rule and the file requests of the network service.
class Slider2PicturesTest : public ::testing::Test {
protected:
    Slider2PicturesTest() : dir(sim.Instance->GetPaths().DataDir / "Images") {
        // Controllers and address rule are in place before the template is built and anything is
        // loaded.
        guide::RegisterSliderControllers();
        Slider2::SetPictureAddressRule(GuideAddress);
        fs::create_directories(dir);
        Element* holder = canvas.Root().AddChild("Holder");
        holder->SetAnchors({0, 0}, {1, 1});
        holder->SetSizeDelta({0, 0});
        // The holder stays inactive until the slider has its size and mode flags, so that it wakes
        // with them already set.
        holder->SetActive(false);
        Element* root = platform::Templates::Instantiate("Slider2Layout", *holder);
        root->SetAnchors({0, 0}, {0, 0});
        root->SetPivot({0, 0});
        root->SetSizeDelta({300, 200});
        root->SetAnchoredPosition({30, 100});
        slider = root->AddComponent<Slider2>();
        slider->ImageViewerMode = true;
        slider->ShowCircles = true;
        holder->SetActive(true);
        sim.RunFrames(2);
    }
    // The rule belongs to the class, not to this slider, so it would otherwise carry over into
    // later tests.
    ~Slider2PicturesTest() override { Slider2::SetPictureAddressRule({}); }

    // The format is independent of the name, which lets a test store PNG data under a ".webp"
    // name. The plain fill is enough, as only the size is checked.
    void Save(const std::string& name, int w, int h, platform::PictureFormat format) {
        platform::Picture picture(w, h);
        picture.Fill({120, 90, 60, 255});
        platform::PictureEncoder::Save(picture, dir / name, format);
    }
    void Write(const std::string& name, const std::string& bytes) {
        // Binary mode writes the bytes unchanged. The temporary stream closes at the end of the
        // statement, so the file is complete before it is read.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // Runs the reads to their end, noting how many were in flight at once.
    void Load(std::vector<std::string> images, std::vector<std::string> texts) {
        slider->StartSequence(
            slider->AddMultipleImages(std::move(images), std::move(texts), dir.string(), 0));
        // Stops when the sequence has ended, or after 300 frames so that a stuck read cannot hang
        // the test.
        for (int i = 0; i < 300 && slider->Sequences().RunningCount() > 0; ++i) {
            // Sampled before every frame; the highest count seen shows whether reads overlap.
            maxInFlight = std::max(maxInFlight, network.ActiveCount());
            sim.RunFrames(1);
        }
        sim.RunFrames(2);
    }
    // Child 0 of a slide is its picture and child 1 its subtitle. -1 stands for a missing image or
    // picture, so a check fails with a number instead of crashing.
    int PictureWidth(size_t slide) const {
        auto* image = slider->Slides()[slide]->Child(0)->GetComponent<platform::Image>();
        return image && image->GetPicture() ? image->GetPicture()->Width() : -1;
    }
    std::string Subtitle(size_t slide) const {
        return slider->Slides()[slide]->Child(1)->GetComponent<platform::Text>()->GetText();
    }

    // The network and the folder path are both built from the platform, so it has to be declared
    // first.
    platform::SimPlatform sim;
    platform::Network network{*sim.Instance, std::make_unique<platform::SimReachability>()};
    platform::Canvas canvas;
    fs::path dir;
    Slider2* slider = nullptr;
    size_t maxInFlight = 0;
};

TEST_F(Slider2PicturesTest, ReadsPicturesOneAfterAnotherSkipsFailuresAndLaysOutOnce) {
    platform::LogCapture log;
    Save("a.png", 600, 400, platform::PictureFormat::Png);
    // Four bytes that open a JPEG and 18 characters of text, 22 in all: the file is found and
    // read, but cannot be decoded.
    Write("broken.jpg", std::string("\xFF\xD8\xFF\xE0 not really a jpeg", 22));
    Save("c.WEBP", 602, 402, platform::PictureFormat::Webp);
    Save("png inside.webp", 610, 410, platform::PictureFormat::Png);
    Save("d e#1.jpg", 604, 404, platform::PictureFormat::Jpeg);
    // Six names but four subtitles. "c.WEBP" is fourth in the list and keeps "Fourth" although it
    // becomes the second slide; "d e#1.jpg" is sixth and has none.
    Load({"a.png", "missing.jpg", "broken.jpg", "c.WEBP", "png inside.webp", "d e#1.jpg"},
         {"First", "Second", "Third", "Fourth"});

    ASSERT_EQ(slider->Slides().size(), 3u) << log.All();
    EXPECT_EQ(PictureWidth(0), 600);
    EXPECT_EQ(PictureWidth(1), 602) << "WebP by its extension, in any case";
    EXPECT_EQ(PictureWidth(2), 604) << "a file name with a space and a hash";
    EXPECT_EQ(Subtitle(0), "First");
    EXPECT_EQ(Subtitle(1), "Fourth") << "subtitles go by the picture's place in the list";
    EXPECT_EQ(Subtitle(2), "");
    EXPECT_FLOAT_EQ(slider->Slides()[2]->Child(1)->Height(), 0) << "a missing subtitle collapses";
    // Three slides and the position dot make 4; the skipped files leave no dots behind.
    EXPECT_EQ(slider->DotRow()->ChildCount(), 4u) << "a dot per picture shown and the position dot";
    EXPECT_EQ(maxInFlight, 1u) << "one read at a time";

    // Laid out in image-viewer fashion after the last picture: 600 × 400 fits 230 wide.
    Element* picture = slider->Slides()[0]->Child(0);
    // The ratio 600 / 400 = 1.5 is kept: 120 high gives 180 wide. Centring in 230 leaves (230 −
    // 180) / 2 = 25 on each side, added to an offset of 20.
    EXPECT_NEAR(picture->Width(), 180, 1e-3);
    EXPECT_NEAR(picture->Height(), 120, 1e-3);
    EXPECT_NEAR(picture->AnchoredPosition().X, 20 + 25, 1e-3);

    // The PNG data named ".webp" is among the failures, so the extension decides how a file is
    // decoded.
    for (const char* name : {"missing.jpg", "broken.jpg", "png inside.webp"}) {
        const std::string url = GuideAddress((dir / name).string());
        EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, url + " : ")) << name << "\n" << log.All();
    }
    EXPECT_FALSE(log.Contains(platform::LogLevel::Warning, "a.png : "));
}

TEST_F(Slider2PicturesTest, AnEmptyListOnlyLaysOutAndWithoutTheAddressRuleEveryPictureFails) {
    platform::LogCapture log;
    Load({}, {});
    EXPECT_TRUE(slider->Slides().empty());

    // The file written next is valid, so the missing rule is the only reason left for the failure.
    Slider2::SetPictureAddressRule({});
    Save("a.png", 60, 40, platform::PictureFormat::Png);
    Load({"a.png"}, {"A"});
    EXPECT_TRUE(slider->Slides().empty());
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "a.png : no picture address rule is set up"));
}

TEST_F(Slider2PicturesTest, AContentServerAddressReadsTheLocalImagesFolder) {
    Save("x.jpg", 300, 200, platform::PictureFormat::Jpeg);
    // The data folder followed by a server address: the rule has to reduce this to the local
    // Images folder, where the file was saved. The host name cannot resolve, so a slide can only
    // come from disk.
    const std::string base =
        sim.Instance->GetPaths().DataDir.string() + "/http://example.invalid/media/Images";
    // Started directly because Load always passes the local folder as the base. The wait ends as
    // soon as the slide appears.
    slider->StartSequence(slider->AddMultipleImages({"x.jpg"}, {"X"}, base, 0));
    for (int i = 0; i < 100 && slider->Slides().empty(); ++i) {
        sim.RunFrames(1);
    }
    ASSERT_EQ(slider->Slides().size(), 1u);
    EXPECT_EQ(PictureWidth(0), 300);
}

} // namespace
