/*
 * Checks that GetTranslatedName turns a language number or a two-letter code into the code or the
 * display name, depending on its flag, and gives an empty text for input it does not know.
 */
#include "app/shell/LanguageController.h"

#include "platform/core/DeviceInfo.h"

#include <gtest/gtest.h>

#include <string>

using namespace guide;

TEST(LanguageController, TranslatedNames) {
    struct Case {
        std::string code;
        const char* codeOnly;
        const char* name;
    };
    // The match is exact: 018, HU and a code with a leading space are refused, and so is French, a
    // system language without an entry.
    const Case cases[] = {
        {"18", "hu", "Magyar"},
        {"hu", "hu", "Magyar"},
        {"10", "en", "English"},
        {"en", "en", "English"},
        {"15", "de", "Deutch"},
        {"de", "de", "Deutch"},
        {"29", "ro", "Romanian"},
        {"ro", "ro", "Romanian"},
        {"32", "sk", "Slovenský"},
        {"sk", "sk", "Slovenský"},
        {std::to_string(platform::SystemLanguage::French), "", ""},
        {"fr", "", ""},
        {"", "", ""},
        {"HU", "", ""},
        {" hu", "", ""},
        {"018", "", ""},
        {"Magyar", "", ""},
    };
    for (auto& c : cases) {
        EXPECT_EQ(LanguageController::GetTranslatedName(c.code, true), c.codeOnly) << '"' << c.code << '"';
        EXPECT_EQ(LanguageController::GetTranslatedName(c.code, false), c.name) << '"' << c.code << '"';
    }
}
