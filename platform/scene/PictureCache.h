#pragma once

#include "platform/gfx/Picture.h"

#include <filesystem>
#include <map>
#include <string>

namespace platform {

// Decoded packaged pictures by asset path, shared by the files of one library.
class PictureCache {
public:
    explicit PictureCache(std::filesystem::path assetsDir) : assetsDir_(std::move(assetsDir)) {}
    // Throws platform::Failure for an unsafe path or a missing or undecodable file.
    PicturePtr Get(const std::string& assetPath);
    void Clear() { pictures_.clear(); }

private:
    std::filesystem::path assetsDir_;
    std::map<std::string, PicturePtr> pictures_;
};

} // namespace platform
