/*
 * Looks for a barcode in an RGBA picture with ZXing and returns its text, its raw bytes and a
 * format name translated by FormatName.
 */
#include "platform/media/zxing/BarcodeReader.h"

// ZXing-cpp 1.4 gives text() as UTF-8 only with this defined before its headers.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <array>
#include <utility>

namespace platform::zx {

std::optional<Barcode> ReadBarcode(const uint8_t* rgba, int width, int height) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Any);
    // Both hints spend more time per picture to find codes that are hard to read or turned
    // sideways.
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    // The view refers to the caller's pixels without copying them. RGBX makes ZXing skip the
    // fourth byte, so alpha has no effect.
    const ZXing::ImageView image(rgba, width, height, ZXing::ImageFormat::RGBX);
    const ZXing::Result result = ZXing::ReadBarcode(image, hints);
    if (!result.isValid()) {
        return std::nullopt;
    }
    Barcode barcode;
    barcode.Format = FormatName(ZXing::ToString(result.format()));
    barcode.Text = result.text();
    barcode.Bytes.assign(result.bytes().begin(), result.bytes().end());
    return barcode;
}

// Compares names exactly, including case, and returns a name outside the table as it came. An
// added row needs the array's 17 raised too, or it won't compile.
std::string FormatName(std::string_view zxingName) {
    // The names other ZXing ports (and the scanners built on them) report.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> names = {{
        {"Aztec", "AZTEC"},
        {"Codabar", "CODABAR"},
        {"Code39", "CODE_39"},
        {"Code93", "CODE_93"},
        {"Code128", "CODE_128"},
        {"DataBar", "RSS_14"},
        {"DataBarExpanded", "RSS_EXPANDED"},
        {"DataMatrix", "DATA_MATRIX"},
        {"EAN-8", "EAN_8"},
        {"EAN-13", "EAN_13"},
        {"ITF", "ITF"},
        {"MaxiCode", "MAXICODE"},
        {"PDF417", "PDF_417"},
        {"QRCode", "QR_CODE"},
        {"UPC-A", "UPC_A"},
        {"UPC-E", "UPC_E"},
        {"MicroQRCode", "MICRO_QR_CODE"},
    }};
    for (const auto& [zxing, ours] : names) {
        if (zxing == zxingName) {
            return std::string(ours);
        }
    }
    return std::string(zxingName);
}

} // namespace platform::zx
