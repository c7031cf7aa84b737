#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Whether an address may be shown in a web view: the web addresses the system browser takes
// (SystemBrowser::IsWebAddress: http or https, a host, no blank), and "file://" addresses of files inside one of the allowed folders (after percent-decoding,
// with ".." and symbolic links resolved, so no name climbs out). Nothing else: no other scheme,
// no bare path.
struct WebAddressCheck {
    bool Allowed = false;
    std::string Reason;         // why not, when not allowed
    std::filesystem::path File; // the file a file address names
};

WebAddressCheck CheckWebAddress(std::string_view address,
                                const std::vector<std::filesystem::path>& allowedFolders);

// "%20" and the like back to their bytes; a "%" without two hex digits stays as it is.
std::string PercentDecode(std::string_view text);

} // namespace platform
