/*
 * Decides which file on disk stands for a media path: the original, a scaled-down copy, or a
 * thumbnail cut from the full picture. FileFor keeps its answers in done_, so each path is worked
 * out once, and made files go below the work folder, leaving the source untouched. When scaling
 * fails the original is used; when a thumbnail cannot be made there is no file.
 */
#include "tools/content/DerivedMedia.h"

#include "platform/gfx/PictureDecoder.h"
#include "platform/gfx/PictureEncoder.h"
#include "platform/gfx/PictureScale.h"
#include "tools/content/PhonePictures.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace guide {

namespace fs = std::filesystem;

namespace {

constexpr int Quality = 85;

// A file that cannot be opened gives an empty vector, not an exception.
std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture format the build can write again; Unknown for files it leaves alone.
platform::PictureFormat WritableFormat(std::span<const std::uint8_t> bytes) {
    return platform::PictureDecoder::Detect(bytes);
}

// Goes by the name because a thumbnail still to be made has no bytes to inspect. Other extensions,
// or none, give Jpeg.
platform::PictureFormat FormatForName(const std::string& path) {
    const std::string extension = fs::path(path).extension().string();
    if (extension == ".png" || extension == ".PNG") {
        return platform::PictureFormat::Png;
    }
    if (extension == ".webp" || extension == ".WEBP") {
        return platform::PictureFormat::Webp;
    }
    return platform::PictureFormat::Jpeg;
}

} // namespace

DerivedMedia::DerivedMedia(fs::path sourceFolder, fs::path workFolder)
    : source_(std::move(sourceFolder)), work_(std::move(workFolder)) {}

// Only builds the path, keeping subfolders: "media/a.jpg" becomes "derived/media/a.jpg" in the
// work folder. Callers create the folders before saving.
fs::path DerivedMedia::Made(const std::string& path) const {
    return work_ / "derived" / path;
}

std::optional<std::string> DerivedMedia::ThumbnailOrigin(const fs::path& sourceFolder,
                                                         const std::string& path) {
    const size_t at = path.rfind("_thumbnail");
    std::error_code ec;
    if (at == std::string::npos || fs::exists(sourceFolder / path, ec)) {
        return std::nullopt;
    }
    std::string full = path;
    // Ten is the length of "_thumbnail": "media/a_thumbnail.jpg" becomes "media/a.jpg". The last
    // occurrence is the one removed.
    full.erase(at, 10);
    return fs::is_regular_file(sourceFolder / full, ec) ? std::optional<std::string>(full) : std::nullopt;
}

std::optional<fs::path> DerivedMedia::FileFor(const std::string& path, Use use) {
    // Empty answers are remembered too. The use given in the first call settles the answer for
    // later calls with the same path.
    if (auto known = done_.find(path); known != done_.end()) {
        return known->second;
    }
    // Refers to the stored entry, so whatever it holds at any return below is what later calls
    // get.
    std::optional<fs::path>& result = done_[path];
    std::error_code ec;
    const fs::path original = source_ / path;
    if (fs::is_regular_file(original, ec)) {
        result = original;
        const int cap = use == Use::Map         ? PhoneMapSide
                        : use == Use::Thumbnail ? ListThumbnailSide
                                                : PhonePictureSide;
        if (use == Use::Other) {
            return result;
        }
        const std::vector<std::uint8_t> bytes = ReadBytes(original);
        const platform::PictureFormat format = WritableFormat(bytes);
        if (format == platform::PictureFormat::Unknown) {
            return result; // the validator reports what does not decode
        }
        try {
            const platform::PictureDecoder::Size size = platform::PictureDecoder::ReadSize(bytes);
            const platform::FitSize fit = platform::FitWithin(size.Width, size.Height, cap);
            // An unchanged size means the picture is within the cap, so it is neither decoded nor
            // encoded again, which would cost quality.
            if (fit.Width == size.Width && fit.Height == size.Height) {
                return result;
            }
            platform::MutablePicturePtr picture = platform::PictureDecoder::Decode(bytes);
            fs::create_directories(Made(path).parent_path());
            platform::PictureEncoder::Save(*platform::ScaleDown(*picture, fit.Width, fit.Height), Made(path),
                                           format, Quality);
            // Set only after the save succeeded; an exception earlier leaves the original as the
            // answer.
            result = Made(path);
            ++scaled_;
        } catch (const std::exception&) {
            // Left as it is; the validator names the picture that does not decode.
        }
        return result;
    }
    std::optional<std::string> origin = ThumbnailOrigin(source_, path);
    if (!origin) {
        return result;
    }
    try {
        platform::MutablePicturePtr full = platform::PictureDecoder::DecodeFile(source_ / *origin);
        platform::MutablePicturePtr square = platform::CropCenterSquare(*full);
        // The crop is square, so its width serves for both sides. The minimum keeps a small
        // picture at its own size instead of enlarging it.
        const int side = std::min(square->Width(), ListThumbnailSide);
        fs::create_directories(Made(path).parent_path());
        platform::PictureEncoder::Save(*platform::ScaleDown(*square, side, side), Made(path),
                                       FormatForName(path), Quality);
        result = Made(path);
        ++thumbnails_;
    } catch (const std::exception&) {
        // Unlike a failed scaling, there is no original under this path to fall back on.
        result.reset();
    }
    return result;
}

} // namespace guide
