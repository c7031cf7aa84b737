#include "app/media/QR.h"
#include "app/project/History.h"
#include "app/views/ProjectDetailsViewController.h"
#include "platform/media/SimCameraService.h"
#include "tests/support/GuideDevice.h"
#include "tests/support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

using testing_support::GuideDevice;

namespace {

// A returning visitor of the first edition on the home view, with the picture camera looking at
// codes made with qrencode (and a Code 128 label made with zint).
class QRReader : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!testing_support::ToolExists("qrencode") || !testing_support::ToolExists("zint") ||
            !testing_support::ToolExists("ffmpeg")) {
            return;
        }
        codes_ = new testing_support::TempDir();
        const auto& dir = codes_->Path();
        // The nave's code (and a Code 128 label) on a grey wall, as a camera would see them.
        auto onWall = [&](const std::string& code, const std::string& picture) {
            testing_support::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                      "color=c=0x6f6659:s=720x720", "-i", (dir / code).string(),
                                      "-filter_complex", "overlay=(W-w)/2:(H-h)/2:format=rgb", "-frames:v",
                                      "1", (dir / picture).string()});
        };
        testing_support::MakeQr(dir / "code_1.png", "1");
        onWall("code_1.png", "nave.png");
        testing_support::MakeCode128(dir / "code128_10.png", "10");
        testing_support::RunTool(
            {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0xd9d2c5:s=720x960", "-i",
             (dir / "code128_10.png").string(), "-filter_complex",
             "[1]scale=iw*2:ih*2:flags=neighbor[l];[0][l]overlay=(W-w)/2:(H-h)/2:format=rgb", "-frames:v",
             "1", (dir / "code128.png").string()});
        testing_support::MakeQr(dir / "spaces.png", " 1 ");
        testing_support::MakeQr(dir / "blank.png", "   ");
        testing_support::MakeQr(dir / "unknown.png", "999\n../../etc/passwd");
    }
    static void TearDownTestSuite() {
        delete codes_;
        codes_ = nullptr;
    }

    void SetUp() override {
        if (codes_ == nullptr) {
            GTEST_SKIP() << "qrencode, zint or ffmpeg is missing (scripts/install-deps.sh installs them)";
        }
        device.Start({.Prepare = GuideDevice::Returning});
        device.Wait(2);
        ASSERT_TRUE(device.Shown("Canvas/HomeView"));
    }

    void Look(const std::string& picture) {
        device.H().GetMedia().SimCameras()->SetPictures((codes_->Path() / picture).string());
    }
    void TapQR() { device.H().Tap("Canvas/UIHeader/Bar/QR"); }
    guide::QR* Reader() { return device.Shell().QRReader.Get(); }
    bool ViewOpen() { return device.H().Get("Canvas/UIQR").ActiveSelf(); }
    guide::History& Stack() { return *device.Shell().history; }
    platform::ElementState Back() { return device.H().State("Canvas/UIHeader/Bar/Back"); }

    static testing_support::TempDir* codes_;
    GuideDevice device;
};

testing_support::TempDir* QRReader::codes_ = nullptr;

} // namespace

TEST_F(QRReader, OpensOverTheHomeViewShowsTheCameraAndBackClosesIt) {
    Look("code128.png");
    TapQR();
    EXPECT_TRUE(Stack().isLocked()) << "locked while the view fades in";
    device.Wait(0.5);
    ASSERT_TRUE(device.Shown("Canvas/UIQR"));
    EXPECT_FALSE(Stack().isLocked());
    ASSERT_NE(Reader(), nullptr);
    auto& camera = device.H().Get("Canvas/UIQR/Camera");
    ASSERT_NE(camera.GetComponent<platform::RawImage>()->GetPicture(), nullptr)
        << "the camera picture is shown";
    const auto& picture = *camera.GetComponent<platform::RawImage>()->GetPicture();
    EXPECT_NEAR(camera.Height(), camera.Width() * picture.Height() / picture.Width(), 0.01)
        << "sized by the camera's aspect";
    EXPECT_EQ(device.Text("Canvas/UIQR/InfoBand"),
              "You may access more information by scanning this QR code.");
    EXPECT_NEAR(Back().Alpha, 0.9f, 1e-3) << "on the home view back closes the reader";
    EXPECT_TRUE(Back().Interactable);
    device.Shot("qr_reader");

    device.H().Back();
    device.Wait(0.1);
    EXPECT_NEAR(Back().Alpha, 0.2f, 1e-3);
    EXPECT_FALSE(Back().Interactable);
    device.Wait(0.6);
    EXPECT_FALSE(ViewOpen());
    EXPECT_EQ(Reader(), nullptr) << "the camera and the scanner are released";
    EXPECT_FALSE(Stack().isLocked());
    EXPECT_TRUE(device.Shown("Canvas/HomeView"));
    EXPECT_FALSE(device.H().GetPlatform().QuitRequested()) << "back only closed the reader";

    // The camera is free again for the next opening.
    Look("code128.png");
    TapQR();
    device.Wait(0.5);
    EXPECT_TRUE(device.Shown("Canvas/UIQR"));
    ASSERT_NE(Reader(), nullptr);
    EXPECT_NE(Reader()->BarcodeScanner, nullptr);
}

// A second tap on the QR button while the view still fades in closes it for good: the end of the
// fade-in must not hand the back button to a reader that is already closing.
TEST_F(QRReader, ClosingWhileTheViewFadesInLeavesTheHomeViewAsItWas) {
    Look("code128.png");
    TapQR();
    device.Wait(0.25);
    TapQR();
    device.Wait(1);
    EXPECT_FALSE(ViewOpen());
    EXPECT_EQ(Reader(), nullptr);
    EXPECT_FALSE(Stack().isLocked());
    EXPECT_NEAR(Back().Alpha, 0.2f, 1e-3);
    EXPECT_FALSE(Back().Interactable);
}

// Codes that name no active POI: the exact text is compared, so surrounding spaces or a blank
// text match nothing; the visitor gets the toast and the reader closes.
TEST_F(QRReader, CodesThatNameNoPOIShowTheToastAndCloseTheReader) {
    struct Case {
        const char* picture;
        const char* logged;
    };
    for (const Case& c : {Case{"spaces.png", "QRCode:  1 "}, Case{"blank.png", "QRCode:     ("},
                          Case{"unknown.png", "QRCode: 999\\x0a../../etc/passwd ("}}) {
        SCOPED_TRACE(c.picture);
        device.H().Log().Clear();
        Look(c.picture);
        TapQR();
        device.Wait(1.5);
        EXPECT_TRUE(device.H().Log().Contains(
            platform::LogLevel::Error,
            std::string("LoadPOIWithQRCodeSearch error: (UIBase) Can not found any active POI with this ") +
                c.logged));
        EXPECT_EQ(device.Text("Canvas/UIToast"), "There is no content to view.");
        EXPECT_FALSE(ViewOpen());
        EXPECT_EQ(Reader(), nullptr);
        EXPECT_EQ(device.Shell().SelectedPOI, 0);
        EXPECT_FALSE(device.H().Log().Contains("Vibrate"));
        EXPECT_FALSE(Stack().isLocked());
        EXPECT_NEAR(Back().Alpha, 0.2f, 1e-3);
    }
}

// Other barcodes are read and ignored; each result holds the next decode back for a second.
TEST_F(QRReader, OtherBarcodesAreIgnoredAndDecodesComeASecondApart) {
    Look("code128.png");
    TapQR();
    // Each result schedules the next decode (RestartTime); a decode starts when it clears.
    double scheduled = 0;
    int results = 0;
    auto& clock = device.H().GetPlatform().Clock();
    for (int frame = 0; frame < 60 * 4; ++frame) {
        device.H().RunFrames(1);
        guide::QR* reader = Reader();
        ASSERT_NE(reader, nullptr) << "a barcode that is not a QR code keeps the reader open";
        const double next = reader->RestartTime;
        if (next != 0 && next != scheduled) {
            if (results > 0) {
                EXPECT_GE(next - scheduled, 1.0 - 1e-6) << "result " << results + 1;
            }
            EXPECT_NEAR(next, clock.Now() + 1, 0.05) << "a second after the result";
            ++results;
            scheduled = next;
        }
        if (next == 0 && scheduled != 0) {
            EXPECT_GE(clock.Now(), scheduled - 1e-6) << "no decode before it is due";
        }
    }
    EXPECT_GE(results, 3) << "about one result a second";
    EXPECT_LE(results, 4);
    EXPECT_TRUE(ViewOpen());
    EXPECT_EQ(device.Shell().SelectedPOI, 0);
    EXPECT_FALSE(device.H().Log().Contains("LoadPOIWithQRCodeSearch"));
}

TEST_F(QRReader, APOICodeOpensItsPageAndClosesTheReader) {
    Look("nave.png");
    TapQR();
    device.Wait(3);
    EXPECT_EQ(device.Shell().SelectedPOI, 100);
    EXPECT_EQ(device.Shell().SelectedCategory, 10);
    EXPECT_TRUE(device.H().Log().Contains("Vibrate"));
    auto* page = dynamic_cast<guide::ProjectDetailsViewController*>(device.Shell().DetailsViewController);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(device.Shown("Canvas/DetailsView"));
    ASSERT_TRUE(page->ShownPOI().has_value());
    EXPECT_EQ(page->ShownPOI()->Id, 100);
    EXPECT_FALSE(ViewOpen()) << "the page closed the reader";
    EXPECT_EQ(Reader(), nullptr);
    EXPECT_FALSE(Stack().isLocked());
    EXPECT_EQ(Stack().get(1).name, "DETAILS");
    EXPECT_FALSE(device.H().Log().Contains("LoadPOIWithQRCodeSearch error"));
}

// Without a camera, or when the visitor refuses it, the reader says why in the log and closes.
TEST_F(QRReader, NoCameraOrNoPermissionClosesTheReader) {
    struct Case {
        const char* name;
        bool device;
        platform::CameraPermission permission;
        double wait;
        const char* logged;
    };
    for (const Case& c :
         {Case{"no camera", false, platform::CameraPermission::Granted, 0.6, "QRReader: no camera device"},
          Case{"refused", true, platform::CameraPermission::Denied, 1.6,
               "QRReader: no camera access permission..."}}) {
        SCOPED_TRACE(c.name);
        device.H().Log().Clear();
        auto* cameras = device.H().GetMedia().SimCameras();
        cameras->SetPermission(c.permission);
        if (c.device) {
            Look("nave.png");
        }
        TapQR();
        device.Wait(c.wait);
        EXPECT_TRUE(device.H().Log().Contains(platform::LogLevel::Error, c.logged));
        EXPECT_FALSE(ViewOpen());
        EXPECT_EQ(Reader(), nullptr);
        EXPECT_FALSE(Stack().isLocked());
        EXPECT_EQ(device.Shell().SelectedPOI, 0);
    }
}

// Quitting or leaving the scene while the camera runs and a decode is asked for ends cleanly.
TEST_F(QRReader, LeavingTheSceneWhileScanningReleasesTheCamera) {
    Look("code128.png");
    TapQR();
    device.Wait(0.3);
    ASSERT_NE(Reader(), nullptr);
    device.H().LoadScene("01_brand");
    device.H().RunFrames(3);
    device.Stop();
    SUCCEED();
}
