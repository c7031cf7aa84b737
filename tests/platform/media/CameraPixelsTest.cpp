/*
 * Turns one webcam frame in each of two formats, raw YUYV and motion JPEG, into RGBA and compares
 * it with a PNG of the same test pattern. One ffmpeg run writes the three files, so they hold the
 * same source frame. The converters then get cut and garbage input, which has to end in a
 * platform::Failure.
 */
#include "platform/media/ffmpeg/CameraPixels.h"
#include "platform/core/Failure.h"
#include "platform/gfx/PictureDecoder.h"
#include "tests/platform/media/CameraFrames.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using platform::ff::CameraPixelFormat;
using platform::ff::CameraPixels;
using testing_support::RunTool;
using testing_support::TempDir;

// Frames as a webcam sends them, made by ffmpeg from its test pattern, against the pattern as PNG.
TEST(CameraPixels, YuyvAndMotionJpegFramesBecomeTheirPicture) {
    TempDir dir;
    const std::string source = "testsrc=size=320x240:rate=1";
    const std::string png = (dir / "frame.png").string();
    const std::string yuyvFile = (dir / "frame.yuyv").string();
    const std::string jpegFile = (dir / "frame.mjpeg").string();
    // Options in front of an output name apply to that output only, which is why -frames:v 1 is
    // repeated for the PNG, the raw file and the JPEG.
    RunTool({"ffmpeg",    "-v", "error",     "-y", "-f",       "lavfi",   "-i",    source,     "-frames:v",
             "1",         png,  "-frames:v", "1",  "-pix_fmt", "yuyv422", "-f",    "rawvideo", yuyvFile,
             "-frames:v", "1",  "-q:v",      "2",  "-f",       "mjpeg",   jpegFile});
    const auto reference = platform::PictureDecoder::DecodeFile(dir / "frame.png");

    std::vector<uint8_t> rgba;
    const std::string yuyv = testing_support::ReadBytes(yuyvFile);
    CameraPixels fromYuyv(CameraPixelFormat::Yuyv, 320, 240);
    fromYuyv.ToRgba(std::span(reinterpret_cast<const uint8_t*>(yuyv.data()), yuyv.size()), rgba);
    // This has to stop the test on a mismatch, because MeanDifference takes its length from the
    // first run and reads the second at the same indexes.
    ASSERT_EQ(rgba.size(), 320u * 240u * 4u);
    EXPECT_LT(media_test::MeanDifference(rgba, reference->Pixels()), 8.0);

    const std::string jpeg = testing_support::ReadBytes(jpegFile);
    CameraPixels fromJpeg(CameraPixelFormat::Mjpeg, 320, 240);
    for (int i = 0; i < 2; ++i) { // the decoder is reused frame after frame
        // Emptied so that the picture of the first pass cannot satisfy the checks of the second.
        rgba.clear();
        fromJpeg.ToRgba(std::span(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size()), rgba);
        ASSERT_EQ(rgba.size(), 320u * 240u * 4u);
        EXPECT_LT(media_test::MeanDifference(rgba, reference->Pixels()), 8.0);
    }

    // A short YUYV frame and a broken JPEG are failures, not reads past the end.
    EXPECT_THROW(
        fromYuyv.ToRgba(std::span(reinterpret_cast<const uint8_t*>(yuyv.data()), yuyv.size() / 2), rgba),
        platform::Failure);
    // A JPEG begins with the bytes FF D8; a run of 0x55 holds no such marker.
    const std::string broken(jpeg.size() / 3, '\x55');
    EXPECT_THROW(
        fromJpeg.ToRgba(std::span(reinterpret_cast<const uint8_t*>(broken.data()), broken.size()), rgba),
        platform::Failure);
}

} // namespace
