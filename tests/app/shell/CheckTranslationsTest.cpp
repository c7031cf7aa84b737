/*
 * Checks the report of gaps between the Hungarian texts and those of other languages.
 * CheckTranslations() takes the languages from the running edition, the form with a list takes
 * them from its caller, and CompareWithHungarian works on two tables handed in. Expected lines are
 * compared as whole ordered lists, so a change in table order shows up here too.
 */
#include "app/settings/AppSettings.h"
#include "app/settings/SiteSettings.h"
#include "app/shell/TranslationHolder.h"
#include "platform/sim/SimPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace guide;

namespace {

using Lines = std::vector<std::string>;

// The Hungarian keys in table order, prefixed as the check reports keys a language lacks.
Lines AllMissingFrom(const std::string& upperCode) {
    Lines lines;
    for (auto& [key, text] : TranslationHolder::Get("hu")) {
        lines.push_back("MISSING FROM " + upperCode + " -> " + key);
    }
    return lines;
}

TranslationTable TableOf(std::initializer_list<std::pair<const char*, const char*>> entries) {
    TranslationTable table;
    // Set keeps the order of first insertion, which the expectations below rely on for the order
    // of the reported lines.
    for (auto& [key, text] : entries) {
        table.Set(key, text);
    }
    return table;
}

} // namespace

TEST(CheckTranslations, ReportsForEveryEditionsLanguages) {
    // Of the real tables only "Audioguide" is the same in Hungarian as in English and German.
    struct Case {
        const char* appId;
        Lines expected;
    };
    const Case cases[] = {
        {"hu.tarvesta.velmorinov", {"NOT TRANSLATED IN EN -> audio_guide"}},
        {"hu.tarvesta.ostrevanabbey",
         {"NOT TRANSLATED IN EN -> audio_guide", "NOT TRANSLATED IN DE -> audio_guide"}},
        {"hu.tarvesta.ostrevanjubilee", {"NOT TRANSLATED IN EN -> audio_guide"}},
    };
    for (auto& c : cases) {
        platform::SimPlatform sim({.AppId = c.appId});
        // Empty site settings leave the edition with its built-in languages.
        SiteSettings::Set(SiteSettings{});
        AppSettings::Reset();
        EXPECT_EQ(TranslationHolder::CheckTranslations(), c.expected) << c.appId;
        AppSettings::Reset();
    }
}

TEST(CheckTranslations, LanguagesWithoutTextsMissEveryKey) {
    Lines expected = AllMissingFrom("RO");
    // The sum of 42 interface and 27 game keys. Without this check an empty Hungarian table would
    // let the comparisons below pass with nothing to compare.
    ASSERT_EQ(expected.size(), 69u);
    Lines sk = AllMissingFrom("SK");
    expected.insert(expected.end(), sk.begin(), sk.end());
    EXPECT_EQ(TranslationHolder::CheckTranslations({"ro", "sk"}), expected);
    EXPECT_EQ(TranslationHolder::CheckTranslations({"xy"}), AllMissingFrom("XY"));
}

TEST(CheckTranslations, SkipsHungarianBlankAndRepeatedCodes) {
    EXPECT_EQ(TranslationHolder::CheckTranslations({}), Lines{});
    EXPECT_EQ(TranslationHolder::CheckTranslations({"hu", "", "  ", " hu "}), Lines{});
    // Spaces around a code are cut and repeats skipped, so four entries give the German report
    // once.
    EXPECT_EQ(TranslationHolder::CheckTranslations({"de", " de", "hu", "de "}),
              Lines{"NOT TRANSLATED IN DE -> audio_guide"});
    EXPECT_EQ(TranslationHolder::CheckTranslations({"en", "ro"}).front(),
              "NOT TRANSLATED IN EN -> audio_guide");
}

TEST(CheckTranslations, ComparesEveryKindOfDifference) {
    auto hu = TableOf({{"a", "alma"}, {"b", "körte"}, {"c", "szilva"}, {"d", "dió"}});
    // "b" is missing, "c" holds the Hungarian text of "a" and "d" keeps its own: both count as
    // untranslated because the Hungarian text appears somewhere in the table.
    auto other = TableOf({{"z", "zed"}, {"a", "apple"}, {"c", "alma"}, {"d", "dió"}, {"y", "why"}});
    // Hungarian keys come first in their own order, then the keys the other table alone has, in
    // its order. Key c is not reported: its Hungarian text szilva is nowhere in the other table.
    EXPECT_EQ(TranslationHolder::CompareWithHungarian("fr", hu, other),
              (Lines{"NOT TRANSLATED IN FR -> a", "MISSING FROM FR -> b", "NOT TRANSLATED IN FR -> d",
                     "MISSING FROM HU -> z", "MISSING FROM HU -> y"}));
    // A table compared with itself lacks nothing and counts as wholly untranslated.
    EXPECT_EQ(TranslationHolder::CompareWithHungarian("fr", hu, hu),
              (Lines{"NOT TRANSLATED IN FR -> a", "NOT TRANSLATED IN FR -> b", "NOT TRANSLATED IN FR -> c",
                     "NOT TRANSLATED IN FR -> d"}));
    EXPECT_EQ(TranslationHolder::CompareWithHungarian("fr", TableOf({}), other),
              (Lines{"MISSING FROM HU -> z", "MISSING FROM HU -> a", "MISSING FROM HU -> c",
                     "MISSING FROM HU -> d", "MISSING FROM HU -> y"}));
}
