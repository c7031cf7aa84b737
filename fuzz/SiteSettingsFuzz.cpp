// The settings file (server address, per edition the privacy-policy address and API password):
// any text gives settings, never an exception or a crash, and no password reaches the log.

#include "app/settings/SiteSettings.h"
#include "platform/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The log text with the names the file gave (which may be logged) blotted out.
std::string Blotted(std::string text, const guide::SiteSettings& settings) {
    auto blot = [&text](const std::string& name) {
        if (name.empty()) {
            return;
        }
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            text.replace(at, name.size(), "\x01");
        }
    };
    for (const auto& [appId, edition] : settings.Editions) {
        blot(appId);
    }
    return text;
}

bool InFixedText(std::string_view pass) {
    static constexpr std::string_view fixed =
        "Settings: fuzz.json: is not a JSON object; the server address and passwords stay unset must be a "
        "text "
        "an object keyed by application identifier; the default stays ServerUrl Editions.PrivacyPolicyUrl "
        ".ApiPass the API password of is not 32 lowercase hexadecimal characters";
    return fixed.find(pass) != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetConsoleEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    platform::LogCapture log;
    guide::SiteSettings settings = guide::SiteSettings::FromJsonText(text, "fuzz.json", "a.b");
    for (const auto& [appId, edition] : settings.Editions) {
        settings.PrivacyPolicyUrlFor(appId);
        const std::string& pass = edition.ApiPass;
        // Short passwords may turn up in log text by chance; longer ones must not.
        if (pass.size() < 6 || pass.find('\x01') != std::string::npos || InFixedText(pass)) {
            continue;
        }
        for (const auto& line : log.Lines()) {
            if (Blotted(line.Text, settings).find(pass) != std::string::npos) {
                std::abort();
            }
        }
    }
    settings.ApiPassFor("a.b");
    return 0;
}
