// The update list's character-shift decoding on arbitrary server answers: it must give text or
// the logged empty answer, never crash, and what it decodes must encode back to the same text.

#include "app/net/CryptService.h"
#include "platform/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetConsoleEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the shift, mostly the shared one; the rest is the answer text.
    int secret = data[0] < 200 ? guide::CryptService::UpdateListSecret : static_cast<int>(data[0]) - 220;
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string text = guide::CryptService::DecryptFromNum(secret, input);
    if (guide::CryptService::DecryptFromNum(secret, guide::CryptService::EncryptToNum(secret, text)) !=
        text) {
        std::abort();
    }
    // The answer read as text to encode, as the server does with its list.
    std::string once =
        guide::CryptService::DecryptFromNum(secret, guide::CryptService::EncryptToNum(secret, input));
    if (guide::CryptService::DecryptFromNum(secret, guide::CryptService::EncryptToNum(secret, once)) !=
        once) {
        std::abort();
    }
    return 0;
}
