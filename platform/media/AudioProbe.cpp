/*
 * Decodes MP3 data with mpg123 and discards the sound, keeping the sample rate, channel count,
 * frame count and length. Both entry points build a Prober, push bytes through Feed until it
 * returns false or the input ends, then take the verdict from Result. Errors are kept as text from
 * the constructor on, so Feed does nothing after one, and Result reports it even when frames were
 * decoded before it.
 */
#include "platform/media/AudioProbe.h"

#include <mpg123.h>

#include <fstream>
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

// Feeds data piece by piece and decodes what it can, up to a frame limit.
class Prober {
public:
    explicit Prober(long maxFrames) : maxFrames_(maxFrames) {
        int error = MPG123_OK;
        handle_.reset(mpg123_new(nullptr, &error));
        if (!handle_) {
            error_ = std::string("decoder unavailable: ") + mpg123_plain_strerror(error);
            return;
        }
        // A player resyncs over a little junk, but a file that is mostly not audio is a fault.
        mpg123_param(handle_.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        mpg123_param(handle_.get(), MPG123_RESYNC_LIMIT, 4096, 0);
        if (mpg123_open_feed(handle_.get()) != MPG123_OK) {
            error_ = mpg123_strerror(handle_.get());
        }
    }

    // False once decoding should stop (an error, or enough frames).
    bool Feed(std::span<const std::uint8_t> bytes) {
        if (!error_.empty() || Enough()) {
            return false;
        }
        if (mpg123_feed(handle_.get(), bytes.data(), bytes.size()) != MPG123_OK) {
            error_ = mpg123_strerror(handle_.get());
            return false;
        }
        while (!Enough()) {
            off_t frameNumber = 0;
            unsigned char* audio = nullptr;
            size_t audioBytes = 0;
            const int status = mpg123_decode_frame(handle_.get(), &frameNumber, &audio, &audioBytes);
            // A new format is announced without audio, so the loop goes round again without
            // counting a frame. The sample size below must be set before the next frame's bytes
            // are divided by it.
            if (status == MPG123_NEW_FORMAT) {
                int encoding = 0;
                mpg123_getformat(handle_.get(), &result_.SampleRate, &result_.Channels, &encoding);
                // Bytes of one sample across all channels: 16-bit stereo gives 2 × 2 = 4, so a
                // frame of 4608 bytes adds 1152 to samples_.
                sampleBytes_ = result_.Channels * mpg123_encsize(encoding);
                continue;
            }
            // Running out of input is no error: the caller may feed more, and a frame still
            // incomplete when the input ends is left uncounted.
            if (status == MPG123_NEED_MORE || status == MPG123_DONE) {
                return true;
            }
            if (status != MPG123_OK) {
                error_ = std::string("undecodable MPEG audio: ") + mpg123_strerror(handle_.get());
                return false;
            }
            ++result_.Frames;
            if (sampleBytes_ > 0) {
                samples_ += static_cast<std::int64_t>(audioBytes) / sampleBytes_;
            }
        }
        return false;
    }

    AudioProbeResult Result() {
        if (!error_.empty()) {
            return Fail(error_);
        }
        // The rate is the divisor below, so it must be above 0 as well.
        if (result_.Frames == 0 || result_.SampleRate <= 0) {
            return Fail("no MPEG audio frames");
        }
        result_.DurationSeconds = static_cast<double>(samples_) / static_cast<double>(result_.SampleRate);
        result_.Ok = true;
        return result_;
    }

private:
    // A limit of 0 or less means none. It is checked before each decode, so Frames can't pass the
    // limit.
    bool Enough() const { return maxFrames_ > 0 && result_.Frames >= maxFrames_; }

    std::unique_ptr<mpg123_handle, HandleDeleter> handle_;
    long maxFrames_;
    AudioProbeResult result_;
    std::string error_;
    std::int64_t samples_ = 0;
    int sampleBytes_ = 0;
};

} // namespace

AudioProbeResult AudioProbe::ProbeMp3(std::span<const std::uint8_t> bytes, long maxFrames) {
    if (bytes.empty()) {
        return Fail("empty file");
    }
    Prober prober(maxFrames);
    prober.Feed(bytes);
    return prober.Result();
}

AudioProbeResult AudioProbe::ProbeMp3File(const std::filesystem::path& file, long maxFrames) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Fail("cannot open " + file.string());
    }
    Prober prober(maxFrames);
    std::vector<std::uint8_t> chunk(64 * 1024);
    bool any = false;
    while (in) {
        in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
        // The last, short read puts the stream in a failed state yet still delivers bytes, so the
        // count decides. A file of 100000 bytes comes as 65536, then 34464, and then the loop
        // ends.
        const auto got = static_cast<size_t>(in.gcount());
        if (got == 0) {
            break;
        }
        any = true;
        if (!prober.Feed(std::span(chunk.data(), got))) {
            break;
        }
    }
    if (!any) {
        return Fail("empty file");
    }
    return prober.Result();
}

} // namespace platform
