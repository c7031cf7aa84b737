/*
 * Maps a language code or a device-language number to the code or display name through one fixed
 * table; "18", for example, gives "hu" or "Magyar".
 */
#include "app/shell/LanguageNames.h"

#include <array>

namespace guide {

namespace {
struct Language {
    const char* Code;
    const char* Name;
    const char* DeviceNumber;
};
constexpr std::array<Language, 5> languages = {{
    {"hu", "Magyar", "18"},
    {"en", "English", "10"},
    {"de", "Deutsch", "15"},
    {"ro", "Romanian", "29"},
    {"sk", "Slovenský", "32"},
}};
} // namespace

std::string LanguageNames::GetTranslatedName(const std::string& code, bool getCorrectCodeOnly) {
    for (auto& l : languages) {
        // The code and number columns share no value, so at most one row matches and the row order
        // doesn't affect the result.
        if (code == l.Code || code == l.DeviceNumber) {
            return getCorrectCodeOnly ? l.Code : l.Name;
        }
    }
    return "";
}

} // namespace guide
