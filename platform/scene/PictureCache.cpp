/*
 * Checks the asset path, then returns the picture kept under it or decodes the file and keeps the
 * result. A failed decode stores nothing, so the next call tries again.
 */
#include "platform/scene/PictureCache.h"

#include "platform/core/Failure.h"
#include "platform/gfx/PictureDecoder.h"
#include "platform/scene/ElementPath.h"

namespace platform {

PicturePtr PictureCache::Get(const std::string& assetPath) {
    if (!IsSafeAssetPath(assetPath)) {
        throw Failure("not a relative path inside the assets folder");
    }
    auto it = pictures_.find(assetPath);
    if (it != pictures_.end()) {
        return it->second;
    }
    PicturePtr picture = PictureDecoder::DecodeFile(assetsDir_ / assetPath);
    pictures_.emplace(assetPath, picture);
    return picture;
}

} // namespace platform
