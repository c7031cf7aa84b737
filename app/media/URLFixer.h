#pragma once

#include <string>

namespace guide {

// The address that reads a local picture or sound file. A server address of a project picture
// ("http://…/Images/x.jpg") becomes the project's local "Images/x.jpg"; with
// openFromStreamingAssets the path is taken relative to the read-only assets directory; the
// result always carries "file://".
std::string URLFixer(const std::string& path, bool openFromStreamingAssets);

} // namespace guide
