#include "platform/core/WebAddress.h"

#include "platform/core/TextHelpers.h"

namespace platform {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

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
    const auto relative = file.lexically_relative(root);
    return !relative.empty() && relative != "." && *relative.begin() != ".." && relative.is_relative();
}

} // namespace

std::string PercentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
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
        const size_t end = rest.find_first_of("/?#");
        const std::string_view host = rest.substr(0, end);
        if (host.empty() || host.find_first_of(" \t\r\n\\") != std::string_view::npos) {
            return Refuse("no host");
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
