/*
 * Tells whether a media file on disk is usable, giving either a problem text or, for pictures, the
 * size and format. The tests run from cheap to costly: presence, length, then a decode chosen by
 * kind. Videos get only the first two tests, and a decoder's exception becomes a problem text.
 */
#include "tools/content/MediaCheck.h"

#include "platform/core/FailureText.h"
#include "platform/gfx/PictureDecoder.h"
#include "platform/media/AudioProbe.h"

#include <fstream>

namespace guide {

namespace {

std::string FormatName(const std::filesystem::path& file) {
    // The format comes from the leading bytes, not the file's extension. Only the count really
    // read is passed on, so a file shorter than 16 bytes does not lend its zero padding to the
    // detection.
    std::ifstream in(file, std::ios::binary);
    std::uint8_t head[16] = {};
    in.read(reinterpret_cast<char*>(head), sizeof(head));
    return platform::PictureFormatName(
        platform::PictureDecoder::Detect({head, static_cast<size_t>(in.gcount())}));
}

} // namespace

MediaCheckResult CheckMediaFile(const std::filesystem::path& file, MediaKind kind) {
    MediaCheckResult result;
    std::error_code ec;
    // With the error code overload a path that cannot be queried counts as missing instead of
    // throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        result.Problem = "missing";
        return result;
    }
    if (std::filesystem::file_size(file, ec) == 0) {
        result.Problem = "an empty file";
        return result;
    }
    switch (kind) {
    case MediaKind::Picture:
        try {
            platform::MutablePicturePtr picture = platform::PictureDecoder::DecodeFile(file);
            if (!picture || picture->Empty()) {
                result.Problem = "an undecodable picture: no pixels";
            } else {
                result.Width = picture->Width();
                result.Height = picture->Height();
                result.Format = FormatName(file);
            }
        } catch (const std::exception& e) {
            result.Problem = platform::FailureText("an undecodable picture: ", e);
        }
        break;
    case MediaKind::Audio: {
        platform::AudioProbeResult probe = platform::AudioProbe::ProbeMp3File(file);
        if (!probe.Ok) {
            result.Problem = "undecodable MP3 audio: " + probe.Error;
        }
        break;
    }
    case MediaKind::Video:
        break;
    }
    return result;
}

} // namespace guide
