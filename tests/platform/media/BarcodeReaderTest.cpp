/*
 * Checks barcode reading from end to end: a generated code image is placed in a camera-like frame,
 * and the frame's raw pixels go to ReadBarcode, which gives back format, text and bytes, or
 * nothing. The last test covers only the translation of ZXing's format names.
 */
#include "platform/media/zxing/BarcodeReader.h"
#include "tests/platform/media/CameraFrames.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using platform::zx::ReadBarcode;
using testing_support::TempDir;

std::optional<platform::Barcode> ReadFrameWith(const std::filesystem::path& code) {
    const platform::Picture frame = media_test::FrameWith(code);
    return ReadBarcode(frame.Pixels().data(), frame.Width(), frame.Height());
}

// What a QR code holds comes back as it was written: spaces, length, any bytes.
TEST(BarcodeReader, QrCodesGiveBackExactlyWhatTheyHold) {
    TempDir dir;
    std::string allBytes;
    // Counts in an int, since an 8-bit counter would wrap before reaching 256; byte 0 is part of
    // the content too.
    for (int i = 0; i < 256; ++i) {
        allBytes += static_cast<char>(i);
    }
    struct Case {
        const char* Name;
        std::string Bytes;
        bool TextIsBytes; // UTF-8 (or ASCII) content reads back as the same text
    };
    const std::vector<Case> cases = {
        {"digit", "7", true},
        {"spaced", "  12  ", true},
        {"blank", "   ", true},
        {"utf8", "Múzeum – ő, ű, ß", true},
        {"long", std::string(900, 'x') + "end", true},
        {"path-like", "../../etc/passwd", true},
        {"every-byte", allBytes, false},
    };
    for (const auto& c : cases) {
        const auto png = dir / (std::string(c.Name) + ".png");
        // Longer contents need more modules per side, so those above 200 bytes, here 903 and 256,
        // get the smaller third argument.
        testing_support::MakeQr(png, c.Bytes, c.Bytes.size() > 200 ? 3 : 6);
        auto found = ReadFrameWith(png);
        ASSERT_TRUE(found) << c.Name;
        EXPECT_EQ(found->Format, "QR_CODE") << c.Name;
        EXPECT_EQ(std::string(found->Bytes.begin(), found->Bytes.end()), c.Bytes) << c.Name;
        if (c.TextIsBytes) {
            EXPECT_EQ(found->Text, c.Bytes) << c.Name;
        } else {
            // All 256 values in a row aren't valid UTF-8, so the exact text is left open; the
            // bytes above are what must match.
            EXPECT_FALSE(found->Text.empty()) << c.Name;
        }
    }
}

TEST(BarcodeReader, OtherKindsAreNamedAndEmptyFramesHoldNothing) {
    TempDir dir;
    testing_support::MakeCode128(dir / "code128.png", "GUIDE-0042");
    auto found = ReadFrameWith(dir / "code128.png");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Format, "CODE_128");
    EXPECT_EQ(found->Text, "GUIDE-0042");

    // An empty path gives a frame without a code.
    EXPECT_FALSE(ReadFrameWith({}));
}

TEST(BarcodeReader, FormatNames) {
    // A name without a mapping has to pass through unchanged, as the last pair shows.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"QRCode", "QR_CODE"}, {"Code128", "CODE_128"},          {"EAN-13", "EAN_13"},
        {"UPC-E", "UPC_E"},    {"DataMatrix", "DATA_MATRIX"},    {"DataBar", "RSS_14"},
        {"PDF417", "PDF_417"}, {"SomethingNew", "SomethingNew"},
    };
    for (const auto& [zxing, ours] : cases) {
        EXPECT_EQ(platform::zx::FormatName(zxing), ours);
    }
}

} // namespace
