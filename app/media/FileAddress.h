#pragma once

#include <string>

namespace guide {

// A "file://" address as the request machinery parses it: characters that would end or break
// the path part (space, "#", "?", "%", control and other unsafe bytes) are percent-escaped, so a
// file named "a b#1.png" is read as named. A backslash separates folders like "/". Other
// addresses are returned unchanged.
std::string FileAddressForRequest(const std::string& address);

} // namespace guide
