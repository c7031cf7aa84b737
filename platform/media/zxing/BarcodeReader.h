#pragma once

// Internal to platform/media: barcode decoding with ZXing-cpp.

#include "platform/media/Barcode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::zx {

// One barcode of any kind found in an RGBA picture (rows top to bottom, width * 4 bytes each), or
// none. Safe to call from several threads at once.
std::optional<Barcode> ReadBarcode(const uint8_t* rgba, int width, int height);

// The name a format is told by, from ZXing's own name: "QRCode" -> "QR_CODE", "Code128" ->
// "CODE_128", "EAN-13" -> "EAN_13", "DataBar" -> "RSS_14".
std::string FormatName(std::string_view zxingName);

} // namespace platform::zx
