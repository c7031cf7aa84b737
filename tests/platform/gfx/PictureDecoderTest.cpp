/*
 * Checks picture decoding against a directory of PNG fixtures and against pictures that the
 * encoder makes during the test. The fixture tests take their files from SuiteFiles, which
 * separates the valid from the corrupt by the first letter of the name. Valid files are checked
 * for size, for equality with a twin file and for known pixels. Bad input has to end in
 * platform::Failure with a telling message, except for damaged JPEG data, which may still give a
 * picture. The last test decodes everything on eight threads and compares the results with a
 * single-threaded run.
 */
#include "platform/gfx/PictureDecoder.h"
#include "platform/core/Failure.h"
#include "platform/gfx/PictureEncoder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::Picture;
using platform::PictureDecoder;
using platform::PictureEncoder;
using platform::PictureFormat;
using platform::Rgba8;

const std::filesystem::path SuiteDir = std::filesystem::path(GUIDE_FIXTURES_DIR) / "pngsuite";

// Binary mode keeps the bytes as they are on every platform. A file that cannot be opened gives an
// empty vector, not an error, so the mistake shows up later as a failed decode.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::filesystem::path> SuiteFiles(bool corrupt) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(SuiteDir)) {
        auto name = entry.path().filename().string();
        // Names starting with x are the corrupt files; the comparison with the flag makes one
        // condition select either group.
        if (entry.path().extension() == ".png" && (name[0] == 'x') == corrupt) {
            files.push_back(entry.path());
        }
    }
    // A directory iterator gives entries in no particular order; sorting makes the tests visit the
    // files in the same order on every run.
    std::sort(files.begin(), files.end());
    return files;
}

// A picture with smooth gradients and some structure, so lossy codecs keep it recognisable.
Picture Gradient(int w, int h) {
    Picture picture(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The divisors need w and h to be at least 2. With w = 64 the red channel runs from 0
            // at x = 0 to 63 * 255 / 63 = 255 at the right edge; blue alternates between 60 and 40
            // like a chessboard.
            picture.Set(x, y,
                        {uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)),
                         uint8_t((x + y) % 2 ? 40 : 60), 255});
        }
    }
    return picture;
}

// Returns the largest difference found in a single channel, alpha included, so 0 means identical
// bytes. The loop is bounded by the first picture alone, so the second must have at least as many
// bytes.
int MaxChannelDifference(const Picture& a, const Picture& b) {
    int worst = 0;
    for (size_t i = 0; i < a.Pixels().size(); ++i) {
        worst = std::max(worst, std::abs(int(a.Pixels()[i]) - int(b.Pixels()[i])));
    }
    return worst;
}

TEST(PictureDecoderTest, EveryValidSuitePictureDecodesAtItsSize) {
    auto files = SuiteFiles(false);
    // Without this check an empty or half-copied fixture directory would let the loop below pass
    // while testing little or nothing.
    ASSERT_GT(files.size(), 150u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        auto bytes = ReadFile(file);
        EXPECT_EQ(PictureDecoder::Detect(bytes), PictureFormat::Png);
        auto picture = PictureDecoder::Decode(bytes);
        auto name = file.filename().string();
        // The size-test files are named sNN…: NN × NN pixels; the pixel-dimension tests cd?n
        // are 8 wide or high; the rest are 32 × 32.
        int w = 32, h = 32;
        if (name[0] == 's') {
            // The two digits after the s are the side length: "s05n3p02.png" gives "05", which
            // stoi reads as 5.
            w = h = std::stoi(name.substr(1, 2));
        } else if (name == "cdfn2c08.png") {
            w = 8;
        } else if (name == "cdhn2c08.png") {
            h = 8;
        } else if (name == "cdsn2c08.png") {
            w = h = 8;
        }
        EXPECT_EQ(picture->Width(), w);
        EXPECT_EQ(picture->Height(), h);
        // ReadSize has to report the same size as the full decode of the same bytes.
        auto size = PictureDecoder::ReadSize(bytes);
        EXPECT_EQ(size.Width, w);
        EXPECT_EQ(size.Height, h);
    }
}

TEST(PictureDecoderTest, InterlacedSuitePicturesMatchTheirPlainTwins) {
    for (const auto& file : SuiteFiles(false)) {
        auto name = file.filename().string();
        // Searching backwards from position 0 can only match at the very start, so this skips each
        // name without the "basi" prefix.
        if (name.rfind("basi", 0) != 0) {
            continue;
        }
        SCOPED_TRACE(name);
        auto interlaced = PictureDecoder::DecodeFile(file);
        // Dropping the four-letter prefix pairs "basi0g01.png" with "basn0g01.png".
        auto plain = PictureDecoder::DecodeFile(SuiteDir / ("basn" + name.substr(4)));
        // Interlacing changes only the order in which pixels are stored, so no difference is
        // tolerated.
        EXPECT_EQ(MaxChannelDifference(*interlaced, *plain), 0);
    }
}

TEST(PictureDecoderTest, SuitePixelsMatchAReferenceDecoder) {
    // Values as ImageMagick reads these files.
    struct Case {
        const char* File;
        int X, Y;
        Rgba8 Expected;
        // Set for fully transparent pixels, whose colour channels cannot be seen and are therefore
        // not compared.
        bool AlphaOnly;
    };
    const Case cases[] = {
        {"basn2c08.png", 0, 0, {255, 255, 255, 255}, false},
        {"basn2c08.png", 31, 0, {255, 255, 224, 255}, false},
        {"basn6a08.png", 1, 0, {255, 0, 8, 8}, false},
        {"basn6a08.png", 31, 31, {0, 32, 255, 255}, false},
        {"basn4a08.png", 31, 31, {0, 0, 0, 255}, false},
        {"basn3p02.png", 31, 0, {0, 255, 0, 255}, false},
        {"basn0g16.png", 31, 0, {186, 186, 186, 255}, false},
        {"tbbn3p08.png", 0, 0, {0, 0, 0, 0}, true},
        {"tbbn3p08.png", 8, 8, {178, 15, 15, 255}, false},
        {"tbrn2c08.png", 0, 0, {0, 0, 0, 0}, true},
        {"tbrn2c08.png", 8, 8, {183, 19, 19, 255}, false},
        {"tp1n3p08.png", 16, 16, {158, 158, 158, 255}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.File) + " at " + std::to_string(c.X) + "," + std::to_string(c.Y));
        auto picture = PictureDecoder::DecodeFile(SuiteDir / c.File);
        Rgba8 got = picture->At(c.X, c.Y);
        // Alpha has to match exactly, even in the cases where the colour is skipped.
        EXPECT_EQ(got.A, c.Expected.A);
        if (!c.AlphaOnly) {
            // 16-bit channels may round either way when reduced to 8 bits.
            EXPECT_NEAR(got.R, c.Expected.R, 1);
            EXPECT_NEAR(got.G, c.Expected.G, 1);
            EXPECT_NEAR(got.B, c.Expected.B, 1);
        }
    }
}

TEST(PictureDecoderTest, CorruptSuitePicturesFailWithAClearMessage) {
    auto files = SuiteFiles(true);
    // The exact count makes the test fail if a corrupt fixture goes missing instead of silently
    // checking fewer files.
    ASSERT_EQ(files.size(), 14u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        try {
            PictureDecoder::DecodeFile(file);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // below, so it fails the test as well.
            ADD_FAILURE() << "decoded a corrupt file";
        } catch (const platform::Failure& e) {
            std::string message = e.what();
            EXPECT_NE(message.find("Picture decoding failed"), std::string::npos) << message;
            // The file name must be in the message, so that a failure in a batch can be traced to
            // its picture.
            EXPECT_NE(message.find(file.filename().string()), std::string::npos) << message;
        }
    }
}

TEST(PictureDecoderTest, GeneratedJpegAndWebpDecodeByContent) {
    testing_support::TempDir dir;
    const Picture original = Gradient(64, 48);
    struct Case {
        PictureFormat Format;
        const char* MisleadingName;
        int Tolerance;
    };
    // Each extension contradicts the format that is saved under it, so a decoder that went by the
    // name would fail. JPEG and WebP lose detail even at quality 95 and may be off by 24 in a
    // channel; PNG is lossless and must match exactly.
    for (const Case& c :
         {Case{PictureFormat::Jpeg, "photo.png", 24}, Case{PictureFormat::Webp, "photo.jpg", 24},
          Case{PictureFormat::Png, "photo.webp", 0}}) {
        SCOPED_TRACE(platform::PictureFormatName(c.Format));
        auto path = dir / c.MisleadingName;
        PictureEncoder::Save(original, path, c.Format, 95);
        auto bytes = ReadFile(path);
        EXPECT_EQ(PictureDecoder::Detect(bytes), c.Format);
        auto decoded = PictureDecoder::DecodeFile(path);
        // The sizes are asserted, not merely expected, because the comparison below walks both
        // pixel arrays by the same index.
        ASSERT_EQ(decoded->Width(), 64);
        ASSERT_EQ(decoded->Height(), 48);
        EXPECT_LE(MaxChannelDifference(*decoded, original), c.Tolerance);
        EXPECT_EQ(decoded->At(10, 10).A, 255);
        auto size = PictureDecoder::ReadSize(bytes);
        EXPECT_EQ(size.Width, 64);
        EXPECT_EQ(size.Height, 48);
    }
}

TEST(PictureDecoderTest, WebpKeepsTransparency) {
    Picture picture(16, 16);
    picture.Fill({200, 10, 10, 255});
    for (int x = 0; x < 16; ++x) {
        picture.Set(x, 0, {0, 0, 0, 0});
    }
    // Only the top row is transparent. Alpha is then compared exactly, while red may drift by 8
    // because the colour is compressed with loss.
    auto decoded = PictureDecoder::Decode(PictureEncoder::Encode(picture, PictureFormat::Webp, 100));
    EXPECT_EQ(decoded->At(5, 0).A, 0);
    EXPECT_EQ(decoded->At(5, 8).A, 255);
    EXPECT_NEAR(decoded->At(5, 8).R, 200, 8);
}

TEST(PictureDecoderTest, DamagedDataFailsCleanly) {
    const Picture original = Gradient(40, 30);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    for (auto format : {PictureFormat::Png, PictureFormat::Jpeg, PictureFormat::Webp}) {
        auto bytes = PictureEncoder::Encode(original, format, 80);
        std::string name = platform::PictureFormatName(format);
        // In a PNG the first 16 bytes are the signature plus the length and type of the IHDR
        // chunk, so the cut falls just before the width.
        cases.push_back({name + " cut after its signature", {bytes.begin(), bytes.begin() + 16}});
        cases.push_back({name + " cut in half", {bytes.begin(), bytes.begin() + long(bytes.size() / 2)}});
        auto scrambled = bytes;
        // The first 20 bytes stay intact, which keeps the signature, so the damage meets the
        // format's own decoder and not just the detection. XOR with a non-zero value is certain to
        // change each byte it touches.
        for (size_t i = 20; i < scrambled.size(); i += 7) {
            scrambled[i] ^= 0x5A;
        }
        cases.push_back({name + " scrambled", scrambled});
    }
    cases.push_back({"empty", {}});
    cases.push_back({"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}});
    cases.push_back({"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}});
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        try {
            auto picture = PictureDecoder::Decode(bytes);
            // libjpeg fills what a damaged JPEG lacks with grey instead of failing; that is a
            // picture of the right size, never garbage memory.
            EXPECT_NE(name.find("JPEG"), std::string::npos);
            EXPECT_EQ(picture->Width(), 40);
            EXPECT_EQ(picture->Height(), 30);
        } catch (const platform::Failure& e) {
            EXPECT_NE(std::string(e.what()).find("Picture decoding failed"), std::string::npos);
        }
    }
    EXPECT_THROW(PictureDecoder::Decode(std::vector<uint8_t>{}), platform::Failure);
    // Index 0 is the PNG cut to 16 bytes, which holds only while PNG stays first in the format
    // list and that cut is pushed first.
    EXPECT_THROW(PictureDecoder::Decode(cases[0].second), platform::Failure); // PNG without IHDR
}

TEST(PictureDecoderTest, AbsurdSizesAreRefusedBeforeDecoding) {
    // A PNG header claiming 100000 × 100000 pixels followed by nothing.
    std::vector<uint8_t> bytes = {0x89, 'P',  'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0,    0, 0,
                                  13,   'I',  'H', 'D', 'R',  0,    1,    0x86, 0xA0, 0, 1,
                                  0x86, 0xA0, 8,   6,   0,    0,    0,    0,    0,    0, 0};
    try {
        PictureDecoder::Decode(bytes);
        ADD_FAILURE() << "accepted a 100000 x 100000 picture";
    } catch (const platform::Failure& e) {
        // At four bytes a pixel the claimed picture would need 40 GB. The message must speak of
        // the size: a complaint about missing data would mean the header's claim had got past the
        // limit.
        EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
    }
}

TEST(PictureDecoderTest, MissingFileNamesThePath) {
    try {
        PictureDecoder::DecodeFile("/nonexistent/picture.png");
        ADD_FAILURE();
    } catch (const platform::Failure& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/picture.png"), std::string::npos);
    }
}

TEST(PictureDecoderTest, DecodesOnSeveralThreadsAtOnce) {
    std::vector<std::vector<uint8_t>> inputs;
    for (const auto& file : SuiteFiles(false)) {
        inputs.push_back(ReadFile(file));
    }
    const Picture original = Gradient(96, 64);
    for (auto format : {PictureFormat::Jpeg, PictureFormat::Webp}) {
        inputs.push_back(PictureEncoder::Encode(original, format, 85));
    }
    for (const auto& file : SuiteFiles(true)) {
        inputs.push_back(ReadFile(file));
    }
    // Adds one entry for each input in input order, and an empty one for a failure, so that two
    // runs can be compared position by position.
    auto decodeAll = [&](std::vector<std::vector<uint8_t>>& out) {
        for (const auto& bytes : inputs) {
            try {
                auto picture = PictureDecoder::Decode(bytes);
                out.emplace_back(picture->Pixels().begin(), picture->Pixels().end());
            } catch (const platform::Failure&) {
                out.emplace_back();
            }
        }
    };
    std::vector<std::vector<uint8_t>> expected;
    // The run on this thread alone is the reference for the parallel ones.
    decodeAll(expected);
    // All eight slots exist before the first thread starts, so the references the threads hold
    // stay valid. Each thread writes to its own slot and only reads the shared inputs, so no lock
    // is needed.
    std::vector<std::vector<std::vector<uint8_t>>> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([&] {
            for (int round = 0; round < 3; ++round) {
                // Without this the three rounds would pile up in one list and could not equal the
                // single reference round.
                result.clear();
                decodeAll(result);
            }
        });
    }
    for (auto& t : threads) {
        // The results may be read only after every thread has finished writing.
        t.join();
    }
    for (const auto& result : results) {
        // Comparing inside EXPECT_TRUE keeps a failure from printing pixel data.
        EXPECT_TRUE(result == expected);
    }
}

} // namespace
