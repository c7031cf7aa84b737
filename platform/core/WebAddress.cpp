/*
 * Decides whether a web view may show an address, and undoes percent escapes on the way.
 * CheckWebAddress splits the address at "://" and takes one of two paths: http and https go to the
 * system browser's own test, while a file address is cut to its path, decoded, resolved and held
 * against the allowed folders in turn. Other input is refused with a reason. The functions share
 * no state.
 */
#include "platform/core/WebAddress.h"

#include "platform/core/Hex.h"
#include "platform/core/SystemBrowser.h"
#include "platform/core/TextHelpers.h"

namespace platform {

namespace {

WebAddressCheck Refuse(std::string reason) {
    WebAddressCheck check;
    check.Reason = std::move(reason);
    return check;
}

bool Inside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::error_code error;
    auto root = std::filesystem::weakly_canonical(folder, error);
    if (error || root.empty()) {
        return false;
    }
    if (!root.has_filename()) {
        root = root.parent_path(); // "/data/pages/" names the same folder as "/data/pages"
    }
    // Compares whole path parts, not characters: under "/data/pages", the file "/data/pages2/a"
    // gives "../pages2/a" and fails, while "/data/pages/a" gives "a" and passes. The folder itself
    // gives "." and fails too.
    const auto relative = file.lexically_relative(root);
    return !relative.empty() && relative != "." && *relative.begin() != ".." && relative.is_relative();
}

} // namespace

std::string PercentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: in "a%2" the "%" at index 1 would need index 3 of
        // a text of length 3, so it is copied as it stands.
        const int value = text[i] == '%' && i + 2 < text.size() ? HexByteValue(text[i + 1], text[i + 2]) : -1;
        if (value >= 0) {
            decoded += static_cast<char>(value);
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

WebAddressCheck CheckWebAddress(std::string_view address,
                                const std::vector<std::filesystem::path>& allowedFolders) {
    const size_t colon = address.find("://");
    if (colon == std::string_view::npos) {
        return Refuse("not a web address");
    }
    const std::string scheme = Lower(std::string(address.substr(0, colon)));
    const std::string_view rest = address.substr(colon + 3);
    if (scheme == "http" || scheme == "https") {
        if (!SystemBrowser::IsWebAddress(address)) {
            return Refuse("no host, or a blank or control character (blanks go as %20)");
        }
        WebAddressCheck check;
        check.Allowed = true;
        return check;
    }
    if (scheme != "file") {
        return Refuse("the scheme " + scheme + " is not shown");
    }
    const std::string_view pathPart = rest.substr(0, rest.find_first_of("?#"));
    if (!pathPart.starts_with('/')) {
        return Refuse("a file address names a host or no absolute path");
    }
    // Decoding comes before resolving, so "%2e%2e" is already ".." when the path is resolved. The
    // query was cut off earlier, so a "%3F" in a file name survives as "?".
    const std::string decoded = PercentDecode(pathPart);
    if (decoded.find('\0') != std::string::npos) {
        return Refuse("a file address holds a zero byte");
    }
    std::error_code error;
    const auto file = std::filesystem::weakly_canonical(std::filesystem::path(decoded), error);
    if (error) {
        return Refuse("the file cannot be resolved");
    }
    for (const auto& folder : allowedFolders) {
        if (Inside(file, folder)) {
            WebAddressCheck check;
            check.Allowed = true;
            check.File = file;
            return check;
        }
    }
    return Refuse("the file is outside the allowed folders");
}

} // namespace platform
