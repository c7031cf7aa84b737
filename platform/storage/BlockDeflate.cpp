/*
 * Splits the input into blocks, compresses a batch of them in parallel and writes the results in
 * input order as one raw deflate stream. Reading and writing stay on the calling thread; workers
 * touch just the blocks they claim. A block's dictionary comes from the uncompressed input before
 * it, so no block waits for another's output. Checksums are computed per block and merged while
 * writing.
 */
#include "platform/storage/BlockDeflate.h"

#include "platform/core/Failure.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t BlockSize = std::size_t(1) << 20;
constexpr std::size_t Window = 32 * 1024;

struct Block {
    std::vector<std::uint8_t> Input;
    std::vector<std::uint8_t> Dictionary; // the end of the block before
    std::vector<std::uint8_t> Output;
    bool Last = false;
    std::uint32_t Crc = 0;
    std::string Error;
};

// Reports failure through block.Error instead of throwing, since an exception leaving a worker
// thread would end the program.
void Compress(Block& block, int level) {
    z_stream stream{};
    // Negative window bits select raw deflate with a 32 KiB window, without a zlib header or
    // trailer that would break the joined stream.
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        block.Error = "deflateInit2 failed";
        return;
    }
    if (!block.Dictionary.empty() &&
        deflateSetDictionary(&stream, block.Dictionary.data(), static_cast<uInt>(block.Dictionary.size())) !=
            Z_OK) {
        deflateEnd(&stream);
        block.Error = "deflateSetDictionary failed";
        return;
    }
    // The bound plus room for the flush marker; grown if zlib asks for more.
    block.Output.resize(deflateBound(&stream, block.Input.size()) + 16);
    stream.next_in = block.Input.data();
    stream.avail_in = static_cast<uInt>(block.Input.size());
    // A sync flush ends on a byte boundary without marking the end of the stream, so the next
    // block can follow directly. Z_FINISH on the last block closes the stream.
    const int flush = block.Last ? Z_FINISH : Z_SYNC_FLUSH;
    while (true) {
        stream.next_out = block.Output.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(block.Output.size() - stream.total_out);
        int status = deflate(&stream, flush);
        // Space left in the output shows that a flush is complete; with avail_out at 0, more may
        // be pending, so the buffer grows and deflate is called again. The last block has to reach
        // Z_STREAM_END.
        if (status == Z_STREAM_END ||
            (!block.Last && status == Z_OK && stream.avail_in == 0 && stream.avail_out > 0)) {
            break;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            deflateEnd(&stream);
            block.Error = "deflate failed (" + std::to_string(status) + ")";
            return;
        }
        // Resizing may move the buffer, so next_out is recomputed from total_out on each pass.
        block.Output.resize(block.Output.size() * 2);
    }
    block.Output.resize(stream.total_out);
    deflateEnd(&stream);
    block.Crc =
        static_cast<std::uint32_t>(crc32(0, block.Input.data(), static_cast<uInt>(block.Input.size())));
}

} // namespace

BlockDeflateResult BlockDeflate(std::uint64_t size, int level,
                                const std::function<void(std::uint8_t*, std::size_t)>& read,
                                const std::function<void(const std::uint8_t*, std::size_t)>& write) {
    // Rounds up, but to at least one block: empty input still needs a final block to form a valid
    // stream.
    const std::uint64_t blocks = std::max<std::uint64_t>(1, (size + BlockSize - 1) / BlockSize);
    // For 10 MiB on an 8-core machine this gives 10 blocks, 4 threads and batches of 8 and then 2
    // blocks.
    const std::size_t threads = static_cast<std::size_t>(
        std::min<std::uint64_t>({4, std::max(1u, std::thread::hardware_concurrency()), blocks}));
    // A few blocks per thread are in memory at a time.
    std::vector<Block> batch(threads * 2);

    BlockDeflateResult result;
    result.Crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    std::vector<std::uint8_t> dictionary;
    std::uint64_t remaining = size;
    for (std::uint64_t first = 0; first < blocks; first += batch.size()) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(batch.size(), blocks - first));
        for (std::size_t i = 0; i < count; ++i) {
            Block& block = batch[i];
            const std::size_t length =
                static_cast<std::size_t>(std::min<std::uint64_t>(BlockSize, remaining));
            block.Input.resize(length);
            if (length > 0) {
                read(block.Input.data(), length);
            }
            remaining -= length;
            // Holds the tail of the previous block, even across batches, and is empty for the very
            // first. It must be copied before dictionary is replaced with this block's own tail.
            block.Dictionary = dictionary;
            block.Last = first + i + 1 == blocks;
            block.Error.clear();
            const std::size_t keep = std::min(Window, length);
            dictionary.assign(block.Input.end() - static_cast<std::ptrdiff_t>(keep), block.Input.end());
        }

        // A shared counter hands each index to one thread, so no block is compressed twice.
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t i; (i = next.fetch_add(1)) < count;) {
                Compress(batch[i], level);
            }
        };
        {
            // The jthread destructors join at the end of this scope, so all outputs are complete
            // before they are read below.
            std::vector<std::jthread> workers;
            // Starts at 1 because the calling thread does a share of the work itself.
            for (std::size_t t = 1; t < std::min(threads, count); ++t) {
                workers.emplace_back(work);
            }
            work();
        }

        for (std::size_t i = 0; i < count; ++i) {
            const Block& block = batch[i];
            if (!block.Error.empty()) {
                // Blocks ahead of the failed one have already gone to write, so the caller may
                // hold partial output.
                throw Failure("Compressing failed: " + block.Error);
            }
            write(block.Output.data(), block.Output.size());
            result.CompressedSize += block.Output.size();
            // Merging needs the length of the appended input, not of its compressed form.
            result.Crc = static_cast<std::uint32_t>(
                crc32_combine(result.Crc, block.Crc, static_cast<z_off_t>(block.Input.size())));
        }
    }
    return result;
}

} // namespace platform
