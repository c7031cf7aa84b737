#include "tools/content/MediaCheck.h"

#include "platform/core/FailureText.h"
#include "platform/gfx/PictureDecoder.h"
#include "platform/media/AudioProbe.h"

namespace guide {

std::optional<std::string> CheckMediaFile(const std::filesystem::path& file, MediaKind kind) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return std::string("missing");
    }
    if (std::filesystem::file_size(file, ec) == 0) {
        return std::string("empty file");
    }
    switch (kind) {
    case MediaKind::Picture:
        try {
            platform::MutablePicturePtr picture = platform::PictureDecoder::DecodeFile(file);
            if (!picture || picture->Empty()) {
                return std::string("undecodable picture: no pixels");
            }
        } catch (const std::exception& e) {
            return platform::FailureText("undecodable picture: ", e);
        }
        return std::nullopt;
    case MediaKind::Audio: {
        platform::AudioProbeResult probe = platform::AudioProbe::ProbeMp3File(file);
        if (!probe.Ok) {
            return "undecodable MP3 audio: " + probe.Error;
        }
        return std::nullopt;
    }
    case MediaKind::Video:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace guide
