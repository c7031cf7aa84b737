#include "platform/media/AudioProbe.h"

#include <mpg123.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace platform {

namespace {

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};

AudioProbeResult Fail(std::string message) {
    AudioProbeResult result;
    result.Error = std::move(message);
    return result;
}

} // namespace

AudioProbeResult AudioProbe::ProbeMp3(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return Fail("empty file");
    }
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleDeleter> handle(mpg123_new(nullptr, &error));
    if (!handle) {
        return Fail(std::string("decoder unavailable: ") + mpg123_plain_strerror(error));
    }
    // A player resyncs over a little junk, but a file that is mostly not audio is a fault.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_param(handle.get(), MPG123_RESYNC_LIMIT, 4096, 0);
    if (mpg123_open_feed(handle.get()) != MPG123_OK ||
        mpg123_feed(handle.get(), bytes.data(), bytes.size()) != MPG123_OK) {
        return Fail(mpg123_strerror(handle.get()));
    }

    AudioProbeResult result;
    std::int64_t samples = 0;
    int sampleBytes = 0;
    while (true) {
        off_t frameNumber = 0;
        unsigned char* audio = nullptr;
        size_t audioBytes = 0;
        int status = mpg123_decode_frame(handle.get(), &frameNumber, &audio, &audioBytes);
        if (status == MPG123_NEW_FORMAT) {
            int encoding = 0;
            mpg123_getformat(handle.get(), &result.SampleRate, &result.Channels, &encoding);
            sampleBytes = result.Channels * mpg123_encsize(encoding);
            continue;
        }
        if (status == MPG123_NEED_MORE || status == MPG123_DONE) {
            break;
        }
        if (status != MPG123_OK) {
            return Fail(std::string("undecodable MPEG audio: ") + mpg123_strerror(handle.get()));
        }
        ++result.Frames;
        if (sampleBytes > 0) {
            samples += static_cast<std::int64_t>(audioBytes) / sampleBytes;
        }
    }
    if (result.Frames == 0 || result.SampleRate <= 0) {
        return Fail("no MPEG audio frames");
    }
    result.DurationSeconds = static_cast<double>(samples) / static_cast<double>(result.SampleRate);
    result.Ok = true;
    return result;
}

AudioProbeResult AudioProbe::ProbeMp3File(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Fail("cannot open " + file.string());
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ProbeMp3(bytes);
}

} // namespace platform
