/*
 * Checks text lookup by key: a Translations object is built for one language code, and Get takes a
 * key with two parallel lists, search strings and their replacements. The tests go from plain
 * substitution over missing keys, blank search strings and the order of replacement to the one
 * case that logs an error, a search string without a replacement. Where the log matters, a
 * LogCapture is created before the calls it has to see. Apart from the key "sample", expected
 * strings quote texts the object already holds, so rewording a text means changing them here too.
 */
#include "app/shell/Translations.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

using namespace guide;

TEST(Translations, DownloadInfoTakesTheNameAndTheSize) {
    Translations t("en");
    // The lists pair by index, and the unit "MB" belongs to the text, so callers pass the bare
    // number.
    EXPECT_EQ(t.Get("ov_download_info", {"{NAME}", "{SIZE}"}, {"Ostrevan - Abbey", "12"}),
              "Ostrevan - Abbey\n\nThe app will download\n12 MB of data!");
    Translations hu("hu");
    EXPECT_EQ(hu.Get("ov_download_size", {"{SIZE}"}, {"3.5"}), "Frissítés található!\nMérete: 3.5 MB");
}

TEST(Translations, MissingKeysComeBackUnchanged) {
    struct Case {
        const char* lng;
        const char* key;
    };
    // Keys are missing here for different reasons. German has "map" but not "MAP", since case
    // counts; "ro" is a language without texts, so even "map" comes back as it is; and an empty
    // key gives an empty string.
    const Case cases[] = {
        {"en", "no_such_key"},      {"hu", "navigation_MAP"}, {"de", "MAP"},       {"ro", "map"},
        {"ro", "ov_download_info"}, {"sk", "home"},           {"", "audio_guide"}, {"en", ""},
    };
    platform::LogCapture log;
    for (auto& c : cases) {
        Translations t(c.lng);
        EXPECT_EQ(t.Get(c.key), c.key) << c.lng;
        EXPECT_EQ(t.Get(c.key, {"{NAME}"}, {}), c.key) << "a missing key is not a failed replacement";
    }
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST(Translations, PlainLookupAndBlankSearchStringsGiveThePlainText) {
    Translations t("en");
    const std::string info = "{NAME}\n\nThe app will download\n{SIZE} MB of data!";
    platform::LogCapture log;
    EXPECT_EQ(t.Get("ov_download_info"), info);
    EXPECT_EQ(t.Get("ov_download_info", {}, {}), info);
    EXPECT_EQ(t.Get("ov_download_info", {""}, {"x"}), info);
    EXPECT_EQ(t.Get("ov_download_info", {"  ", "\t\n"}, {"x", "y"}), info);
    // A blank search string is skipped but keeps its place in the list: "{SIZE}" is second and
    // still takes the second replacement, "7". If " " were replaced, every space in the text would
    // turn into "unused".
    EXPECT_EQ(t.Get("ov_download_info", {" ", "{SIZE}"}, {"unused", "7"}),
              "{NAME}\n\nThe app will download\n7 MB of data!");
    // A blank search string needs no replacement of its own.
    EXPECT_EQ(t.Get("ov_download_info", {" "}, {}), info);
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST(Translations, ReplacementIsExactCaseSensitiveAndCoversEveryOccurrence) {
    Translations t("en");
    t.texts.Set("sample", "{A} and {A}, not {a}; {A}{A}");
    EXPECT_EQ(t.Get("sample", {"{A}"}, {"x"}), "x and x, not {a}; xx");
    EXPECT_EQ(t.Get("sample", {"{A}"}, {""}), " and , not {a}; ");
    EXPECT_EQ(t.Get("sample", {"{A}"}, {"{A}{A}"}), "{A}{A} and {A}{A}, not {a}; {A}{A}{A}{A}")
        << "a replacement that holds the search string is not searched again";
    // The second pair works on the result of the first: {A} becomes x, then each x, all of them
    // just inserted, becomes y.
    EXPECT_EQ(t.Get("sample", {"{A}", "x"}, {"x", "y"}), "y and y, not {a}; yy")
        << "replacements apply in order";
    // Only two of the four {A} have a space before them, the one after "and" and the one after the
    // semicolon. The space is replaced along with the placeholder.
    EXPECT_EQ(t.Get("sample", {" {A}"}, {"!"}), "{A} and!, not {a};!{A}") << "search strings are not trimmed";
}

TEST(Translations, TooFewReplacementsLogAndGiveTheUnreplacedText) {
    Translations t("en");
    platform::LogCapture log;
    // It is all or nothing: {NAME} has a replacement, yet it stays in the result because {SIZE}
    // has none.
    EXPECT_EQ(t.Get("ov_download_info", {"{NAME}", "{SIZE}"}, {"Velmorin"}),
              "{NAME}\n\nThe app will download\n{SIZE} MB of data!");
    ASSERT_EQ(log.Lines().size(), 1u) << log.All();
    const auto& line = log.Lines().front();
    EXPECT_EQ(line.Level, platform::LogLevel::Error);
    EXPECT_TRUE(line.Text.starts_with("Translations Get method failed: ")) << line.Text;
    EXPECT_NE(line.Text.find("{SIZE}"), std::string::npos) << "the message names what had no replacement";
    EXPECT_NE(line.Text.find(" (Translations.cpp | Method: guide::Translations::Get | Line: "),
              std::string::npos)
        << line.Text;
    EXPECT_NE(line.Text.find(" | Line: "), std::string::npos) << line.Text;
    EXPECT_NE(line.Text.find(" | Column: "), std::string::npos) << line.Text;
    EXPECT_TRUE(line.Text.ends_with(")")) << line.Text;

    // Emptied so that the count below covers the second call alone.
    log.Clear();
    EXPECT_EQ(t.Get("ov_download_size", {"{SIZE}"}, {}), "Update found!\nSize: {SIZE} MB");
    EXPECT_EQ(log.Count("Translations Get method failed: "), 1u);
}

TEST(Translations, ALanguageChangeNeedsANewObject) {
    Translations hu("hu");
    Translations de("de");
    EXPECT_EQ(hu.Get("map"), "Térkép");
    EXPECT_EQ(de.Get("map"), "Karte");
    EXPECT_EQ(de.Get("home"), "Zuhause");
    EXPECT_EQ(de.Get("game_velmorin_snail"), "Snails in the church");
    EXPECT_EQ(hu.texts.Size(), 69u);
}

TEST(Translations, TextLanguageFallsBackToTheProjectsFirstWhereThereAreNoTexts) {
    guide::ProjectData project;
    project.Languages = {"hu", "en"};
    // The code asked for wins whenever it has texts, so "en" stays "en" although the project lists
    // "hu" first.
    EXPECT_EQ(guide::Translations::TextLanguage("en", project), "en");
    EXPECT_EQ(guide::Translations::TextLanguage("de", project), "de")
        << "a language with texts, even if not offered";
    EXPECT_EQ(guide::Translations::TextLanguage("", project), "hu") << "a device language outside the table";
    EXPECT_EQ(guide::Translations::TextLanguage("ro", project), "hu") << "a known language without texts";
    // A project without languages has no first one to fall back to, and the result is an empty
    // string.
    EXPECT_EQ(guide::Translations::TextLanguage("", guide::ProjectData{}), "");
}
