#pragma once

#include <string>

namespace guide {

// A size in bytes as the tools print it: "2.3 MB" (mebibytes, one decimal).
std::string MegabytesText(double bytes);

} // namespace guide
