#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform {

// Deflates data in blocks of 1 MiB on a few threads at once into one raw deflate stream, the
// form a zip entry holds. Each block is primed with the 32 KiB before it and all but the last
// end on a byte boundary, so the output is one valid stream, compresses about as well as a
// single pass, and is the same bytes whatever the number of threads.
struct BlockDeflateResult {
    std::uint32_t Crc = 0; // CRC-32 of the input
    std::uint64_t CompressedSize = 0;
};

// Reads `size` bytes through read(buffer, count) (which fills the buffer completely) and hands
// the compressed stream to write(bytes, count) in order. Throws platform::Failure when zlib
// fails; failures of read or write propagate.
BlockDeflateResult BlockDeflate(std::uint64_t size, int level,
                                const std::function<void(std::uint8_t*, std::size_t)>& read,
                                const std::function<void(const std::uint8_t*, std::size_t)>& write);

} // namespace platform
