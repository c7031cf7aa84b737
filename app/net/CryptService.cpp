/*
 * Shifts UTF-16 units by a running counter and reverses it, either on the units themselves or
 * through a Base64 list of decimal numbers. ShiftSequence supplies the shifts in both directions,
 * so the two sides agree only if they start from the same secret and draw exactly one value per
 * unit. The numeric route converts UTF-8 to units before encoding and back after decoding.
 * DecryptFromNum catches the failures thrown below it, logs them and returns empty text.
 */
#include "app/net/CryptService.h"

#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Hash.h"
#include "platform/core/Log.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace guide {

namespace {

// The counter starts at the secret and steps before it returns, so secret 3 yields 2, 1, 3, 2, 1,
// 3. A secret of 1 or less yields itself each time.
class ShiftSequence {
public:
    explicit ShiftSequence(int secret) : secret_(secret), k_(secret) {}
    int Next() {
        k_ = k_ < 2 ? secret_ : k_ - 1;
        return k_;
    }

private:
    int secret_;
    int k_;
};

// The first byte carries the length mark and each later byte six bits: U+20AC becomes E2 82 AC.
// The range is not checked here; the caller passes at most 0x10FFFF.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Lone surrogates become U+FFFD, as a UTF-8 encoder of UTF-16 text writes them.
std::string Utf16ToUtf8(const std::u16string& units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i
            // skips the low half.
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

// Malformed UTF-8 becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        char32_t c = 0xFFFD;
        // The leading bits give the length; 0 marks a byte that cannot start a character. Such a
        // byte, or a sequence cut off by the end of the text, costs one byte and yields one
        // U+FFFD.
        size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            ++i;
        } else {
            c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
            bool valid = true;
            for (size_t k = 1; k < length; ++k) {
                auto next = static_cast<unsigned char>(text[i + k]);
                valid = valid && (next >> 6) == 2;
                c = (c << 6) | (next & 0x3F);
            }
            // The smallest value allowed for each length rejects overlong forms: C0 80 decodes to
            // 0, which is below 0x80.
            const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            if (!valid || c < minimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
                c = 0xFFFD;
                // Skipping a single byte lets a good character right after the bad one still be
                // read.
                ++i;
            } else {
                i += length;
            }
        }
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// The number must fit 32 bits, but it is returned as 64 so that subtracting a shift cannot
// overflow. A leading "+" is dropped because from_chars does not accept one.
std::int64_t ParsePiece(std::string_view piece) {
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) {
        piece.remove_prefix(1);
    }
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) {
        piece.remove_suffix(1);
    }
    if (!piece.empty() && piece.front() == '+') {
        piece.remove_prefix(1);
    }
    std::int32_t value = 0;
    // The end must be reached, so "12a" is refused rather than read as 12.
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) {
        throw platform::Failure("\"" + std::string(piece.substr(0, 32)) + "\" is not a 32-bit integer");
    }
    return value;
}

std::u16string Shift(int secret, std::u16string_view input, int direction) {
    ShiftSequence shifts(secret);
    std::u16string out;
    out.reserve(input.size());
    for (char16_t c : input) {
        // The cast wraps modulo 65536, which keeps the shift reversible: 0xFFFF plus 2 becomes 1,
        // and 1 minus 2 becomes 0xFFFF.
        out += static_cast<char16_t>(static_cast<std::uint16_t>(c + direction * shifts.Next()));
    }
    return out;
}

} // namespace

// With secret 11, "AB" becomes 65 + 10 and 66 + 9, so "75.75" is what gets Base64-encoded.
std::string CryptService::EncryptToNum(int secret, std::string_view utf8Text) {
    ShiftSequence shifts(secret);
    std::string numbers;
    for (char16_t c : Utf8ToUtf16(utf8Text)) {
        if (!numbers.empty()) {
            numbers += '.';
        }
        numbers += std::to_string(static_cast<std::int64_t>(c) + shifts.Next());
    }
    return platform::Base64Encode(numbers);
}

std::string CryptService::DecryptFromNum(int secret, std::string_view input) {
    try {
        auto bytes = platform::Base64Decode(input);
        if (!bytes) {
            throw platform::Failure("the input is not a valid Base-64 string");
        }
        for (char c : *bytes) {
            if (static_cast<unsigned char>(c) > 127) {
                throw platform::Failure("the decoded bytes are not ASCII text");
            }
        }
        ShiftSequence shifts(secret);
        std::u16string units;
        std::string_view rest(*bytes);
        while (true) {
            size_t dot = rest.find('.');
            // One shift is drawn per piece: "75.75" with secret 11 gives 65 and 66, "AB". Without
            // a dot, substr takes the whole rest. Empty input or a trailing dot leaves an empty
            // piece, which ParsePiece refuses.
            std::int64_t code = ParsePiece(rest.substr(0, dot)) - shifts.Next();
            if (code < 0 || code > 0xFFFF) {
                throw platform::Failure("the character code " + std::to_string(code) + " is out of range");
            }
            units += static_cast<char16_t>(code);
            if (dot == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(dot + 1);
        }
        return Utf16ToUtf8(units);
    } catch (const std::exception& e) {
        // Units decoded before the failure are dropped, so the caller gets no partial text.
        platform::Log::Error(platform::FailureText("CryptService.DecryptFromNum: ", e));
        return {};
    }
}

std::u16string CryptService::Encrypt(int secret, std::u16string_view input) {
    return Shift(secret, input, 1);
}

std::u16string CryptService::Decrypt(int secret, std::u16string_view input) {
    return Shift(secret, input, -1);
}

} // namespace guide
