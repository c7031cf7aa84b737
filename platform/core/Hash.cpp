/*
 * Computes MD5 and SHA-256 digests as hex text and converts Base64, using OpenSSL. In-memory
 * digests share one helper, while file digests feed a context piece by piece so that a large file
 * need not fit in memory. Base64 decoding checks the text itself before handing it to the library,
 * then removes the bytes that stand for padding.
 */
#include "platform/core/Hash.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <vector>

namespace platform {

namespace {

std::string HexOf(const unsigned char* digest, unsigned int length) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        // High half first, so the byte 0x3f becomes "3f".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string DigestHex(std::string_view bytes, const EVP_MD* kind) {
    // Sized for the largest digest OpenSSL offers; length then tells how much was filled, 16 bytes
    // for MD5 and 32 for SHA-256.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, kind, nullptr);
    return HexOf(digest, length);
}

} // namespace

std::string Md5Hex(std::string_view bytes) {
    return DigestHex(bytes, EVP_md5());
}

std::string Sha256Hex(std::string_view bytes) {
    return DigestHex(bytes, EVP_sha256());
}

std::string Sha256HexOfFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The smart pointer frees the context on every return path.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!in || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        return {};
    }
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read usually falls short and ends the loop, but gcount still reports its bytes,
        // so the tail is hashed too.
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    // Tells a read error from the normal end of the file, so a partial digest is not returned.
    if (in.bad()) {
        return {};
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return HexOf(digest, length);
}

std::string Base64Encode(std::string_view bytes) {
    // Four characters for each started group of three bytes: 4 bytes need 4 * (6 / 3) = 8. The
    // terminating zero that the encoder adds falls on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n);
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    std::string clean;
    for (char c : text) {
        if (c != '\n' && c != '\r') {
            clean += c;
        }
    }
    if (clean.size() % 4 != 0) {
        return std::nullopt;
    }
    for (size_t i = 0; i < clean.size(); ++i) {
        char c = clean[i];
        // Padding may stand only in the last two positions. The subtraction cannot wrap, because
        // inside this loop the size is at least 4.
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                  c == '/' || (c == '=' && i >= clean.size() - 2);
        // Nothing but "=" may follow "=", so "QQ=A" is refused.
        if (!ok || (c != '=' && i > 0 && clean[i - 1] == '=')) {
            return std::nullopt;
        }
    }
    std::string out(3 * clean.size() / 4, '\0');
    int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) {
        return std::nullopt;
    }
    // The decoder counts padding as zero bytes: "QQ==" yields n = 3, and taking off 2 leaves the
    // single byte "A".
    size_t pad = 0;
    if (!clean.empty() && clean.back() == '=') {
        pad = clean[clean.size() - 2] == '=' ? 2 : 1;
    }
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

} // namespace platform
