/*
 * Plays picture files as camera frames. The constructor decodes all of them up front, so TakeFrame
 * only works out which frame is due at the given time and copies it. Frames that fell due between
 * two calls are skipped, not caught up.
 */
#include "platform/media/PictureFileCamera.h"

#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "platform/core/TextHelpers.h"
#include "platform/gfx/PictureDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

std::vector<std::filesystem::path> PictureFileCamera::PictureFiles(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        if (std::filesystem::is_regular_file(path, error)) {
            return {path};
        }
        return {};
    }
    std::vector<std::filesystem::path> files;
    // A folder that cannot be opened gives no entries here, and so an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        const std::string extension = Lower(entry.path().extension().string());
        if (entry.is_regular_file(error) &&
            (extension == ".png" || extension == ".jpg" || extension == ".jpeg")) {
            files.push_back(entry.path());
        }
    }
    // A directory is listed in no fixed order; sorting makes the playing order repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

PictureFileCamera::PictureFileCamera(const std::filesystem::path& path, double framesPerSecond)
    : name_("file:" + path.string()), framesPerSecond_(framesPerSecond > 0 ? framesPerSecond : 10) {
    const auto files = PictureFiles(path);
    if (files.empty()) {
        throw Failure("no PNG or JPEG picture at " + path.string());
    }
    for (const auto& file : files) {
        MutablePicturePtr picture;
        try {
            picture = PictureDecoder::DecodeFile(file);
        } catch (const std::exception& e) {
            Log::Warning(std::string("Camera picture left out: ") + e.what());
            continue;
        }
        // The first picture that decodes sets the size, even if files before it were left out.
        if (frames_.empty()) {
            width_ = picture->Width();
            height_ = picture->Height();
        } else if (picture->Width() != width_ || picture->Height() != height_) {
            Log::Warning("Camera picture left out: " + file.string() + " is not " + std::to_string(width_) +
                         " x " + std::to_string(height_));
            continue;
        }
        frames_.push_back(std::move(picture));
    }
    if (frames_.empty()) {
        throw Failure("no picture at " + path.string() + " could be read");
    }
}

bool PictureFileCamera::TakeFrame(double now, std::vector<uint8_t>& rgba) {
    if (!started_) {
        started_ = true;
        start_ = now;
    }
    // At 10 frames a second from time 5.0, time 5.25 gives tick 2. The small addition mends
    // rounding: 5.3 - 5.0 comes out just under 0.3 and would give tick 2 instead of 3.
    const auto tick = static_cast<long long>(std::floor((now - start_) * framesPerSecond_ + 1e-9));
    // last_ starts at -1, so tick 0 counts as new; a clock that goes back gives no frame and no
    // negative index.
    if (tick <= last_) {
        return false;
    }
    last_ = tick;
    const auto& frame = *frames_[static_cast<size_t>(tick) % frames_.size()];
    rgba.resize(frame.Pixels().size());
    std::memcpy(rgba.data(), frame.Pixels().data(), rgba.size());
    return true;
}

} // namespace platform
