#pragma once

#include <string>

namespace guide {

// The language table: codes, their display names and the device-language numbers that map to them.
class LanguageNames {
public:
    // code: a language code or a device-language number in decimal. Gives the language
    // code (getCorrectCodeOnly) or its display name; anything unknown gives "".
    static std::string GetTranslatedName(const std::string& code, bool getCorrectCodeOnly);
};

} // namespace guide
