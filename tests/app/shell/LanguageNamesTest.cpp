/*
 * Checks that the name lookup accepts a system language number and its two-letter code alike, and
 * that unknown input gives an empty text in place of a failure.
 */
#include "app/shell/LanguageNames.h"

#include "platform/core/DeviceInfo.h"

#include <gtest/gtest.h>

#include <string>

using namespace guide;

// German is shown as "Deutsch" (the code stays "de").
TEST(LanguageNames, TranslatedNames) {
    struct Case {
        std::string code;
        const char* codeOnly;
        const char* name;
    };
    // The known languages come in pairs, number and code, with equal results: 15 and de both give
    // de and Deutsch. French is taken from the platform's constant and stays without a name.
    const Case cases[] = {
        {"18", "hu", "Magyar"},
        {"hu", "hu", "Magyar"},
        {"10", "en", "English"},
        {"en", "en", "English"},
        {"15", "de", "Deutsch"},
        {"de", "de", "Deutsch"},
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
        EXPECT_EQ(LanguageNames::GetTranslatedName(c.code, true), c.codeOnly) << '"' << c.code << '"';
        EXPECT_EQ(LanguageNames::GetTranslatedName(c.code, false), c.name) << '"' << c.code << '"';
    }
}
