#pragma once

#include <string>
#include <string_view>

namespace guide {

// The character-shift code of the update list. Character codes are UTF-16 units, as the
// server counts them; the shift before position i is the i-th value of a running counter
// that goes secret-1, ..., 1, secret, secret-1, ... .
class CryptService {
public:
    // The shift the app and the content server share for the update list.
    static constexpr int UpdateListSecret = 11;

    // Base64 of "n0.n1.n2...", each n the character's code plus its shift; the server's side.
    static std::string EncryptToNum(int secret, std::string_view utf8Text);
    // The reverse of EncryptToNum; logs "CryptService.DecryptFromNum: ..." and gives empty text on bad input.
    static std::string DecryptFromNum(int secret, std::string_view input);

    // Add or subtract the shifts on the character codes directly, wrapping at 16 bits.
    static std::u16string Encrypt(int secret, std::u16string_view input);
    static std::u16string Decrypt(int secret, std::u16string_view input);
};

} // namespace guide
