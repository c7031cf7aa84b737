#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A decoded barcode. Format is "QR_CODE" for QR codes and the classic upper-case name of every
// other kind ("CODE_128", "EAN_13", "DATA_MATRIX", ...). Text is the content as UTF-8 (its
// character set from the code's own marks, else guessed); Bytes is the content as stored,
// unchanged. Both are data of any length and any value.
struct Barcode {
    std::string Format;
    std::string Text;
    std::vector<uint8_t> Bytes;
};

} // namespace platform
