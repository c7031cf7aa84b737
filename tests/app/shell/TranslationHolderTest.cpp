/*
 * Pins the interface and game texts in Hungarian, English and German, down to their spacing.
 * TranslationHolder::Get gives a table for a language code, and the helpers turn such a table into
 * a key list or a single text that the tests can compare. The two key lists at the top drive
 * several loops, so a key added to the tables has to be added there at its place too. The last
 * test covers TranslationTable alone, whose insertion order the others depend on.
 */
#include "app/shell/TranslationHolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace guide;

namespace {

// The 42 interface keys in table order. The full-table test compares keys by position, so a new
// key belongs here at the place it has in the table.
const std::vector<std::string> interfaceKeys = {"invalid_project_database",
                                                "ov_update_check",
                                                "ov_no_data",
                                                "ov_download_check",
                                                "ov_download_info",
                                                "ov_download_size",
                                                "ov_download_ok",
                                                "ov_download_cancel",
                                                "ov_download_question",
                                                "ov_download_in_progress",
                                                "ov_download_wait",
                                                "ov_download_no_internet",
                                                "ov_download_internal_error",
                                                "ov_download_continue",
                                                "ov_download_not_enough_space",
                                                "qr_no_poi_found",
                                                "qr_info_line",
                                                "cat_is_empty",
                                                "audio_guide",
                                                "map",
                                                "home",
                                                "back",
                                                "list",
                                                "favorites",
                                                "project_welcome_base",
                                                "project_welcome_numbers",
                                                "project_welcome_qr",
                                                "project_welcome_watched",
                                                "action_start_game",
                                                "scene_action_load_failed",
                                                "welcome_start_button",
                                                "weblink",
                                                "numbers_cancel",
                                                "stat_permission",
                                                "stat_permission_ok",
                                                "stat_permission_cancel",
                                                "err_restart_app",
                                                "privacy_policy",
                                                "videolink",
                                                "navigation_HOME",
                                                "navigation_LIST",
                                                "navigation_DETAILS"};

// The 27 game keys, which follow the interface keys in each full table. Tests pick out groups by
// the endings _dialog and _success, so a key with such an ending is also held to the rules for
// that group. The names are not uniform: the dialog key after the stone puzzle is
// game_velmorin_puzzle_dialog, and saint_orvel has no dialog key.
const std::vector<std::string> gameKeys = {"game_velmorin_snail",
                                           "game_velmorin_snail_info",
                                           "game_velmorin_snail_success",
                                           "game_velmorin_snail_dialog",
                                           "game_velmorin_maze",
                                           "game_velmorin_maze_info",
                                           "game_velmorin_maze_success",
                                           "game_velmorin_maze_dialog",
                                           "game_velmorin_stone_puzzle",
                                           "game_velmorin_stone_puzzle_info",
                                           "game_velmorin_stone_puzzle_success",
                                           "game_velmorin_puzzle_dialog",
                                           "game_velmorin_saint_orvel",
                                           "game_velmorin_saint_orvel_info",
                                           "game_velmorin_saint_orvel_success",
                                           "game_velmorin_plant_search",
                                           "game_velmorin_plant_search_success",
                                           "game_velmorin_plant_search_category_subtext",
                                           "game_velmorin_plant_search_category1",
                                           "game_velmorin_plant_search_category2",
                                           "game_velmorin_plant_search_category3",
                                           "game_velmorin_plant_search_dialog",
                                           "game_velmorin_book_puzzle",
                                           "game_velmorin_book_puzzle_info",
                                           "game_velmorin_book_puzzle_success",
                                           "game_velmorin_book_puzzle_texts",
                                           "game_velmorin_book_puzzle_dialog"};

// Keeps the table's iteration order, so comparing two results also compares order.
std::vector<std::string> KeysOf(const TranslationTable& table) {
    std::vector<std::string> keys;
    for (auto& [key, text] : table) {
        keys.push_back(key);
    }
    return keys;
}

// Find gives null for a key the table lacks; a marker naming the key then stands in for the text.
// That keeps a missing key apart from one whose text is empty, and a failed comparison shows which
// key it was.
std::string TextOf(const TranslationTable& table, const std::string& key) {
    const std::string* text = table.Find(key);
    return text ? *text : "<missing " + key + ">";
}

// Returns one part more than there are separators, empty parts included: "a||b" gives a, an empty
// part and b, and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type from = 0;
    // The start of the part being read is kept in from. For "a|b" the separator is found at 1, a
    // is stored and from becomes 2; the next search finds nothing and the rest, b, is added after
    // the loop.
    for (auto at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    parts.push_back(text.substr(from));
    return parts;
}

} // namespace

TEST(TranslationHolder, FullTablesHaveTheSameKeysInTableOrder) {
    std::vector<std::string> expected = interfaceKeys;
    expected.insert(expected.end(), gameKeys.begin(), gameKeys.end());
    // 42 + 27 = 69. This checks the lists above before the tables are measured against them.
    ASSERT_EQ(expected.size(), 69u);
    for (const char* lng : {"hu", "en", "de"}) {
        auto table = TranslationHolder::Get(lng);
        EXPECT_EQ(table.Size(), 69u) << lng;
        EXPECT_EQ(KeysOf(table), expected) << lng;
    }
}

// The name lookup knows ro and sk, yet they have no texts here. Codes are matched as they stand,
// with no trimming or change of case, and an unknown one gives an empty table and not a fallback
// language.
TEST(TranslationHolder, OtherCodesGiveEmptyTables) {
    for (const char* lng : {"ro", "sk", "", "fr", "HU", " en", "english"}) {
        EXPECT_TRUE(TranslationHolder::Get(lng).Empty()) << '"' << lng << '"';
    }
}

TEST(TranslationHolder, EachCallGivesANewTable) {
    // Changes one existing key and adds a new one, so both a shared text and a shared key list
    // would show in the second table.
    auto first = TranslationHolder::Get("en");
    first.Set("map", "changed");
    first.Set("extra", "x");
    auto second = TranslationHolder::Get("en");
    EXPECT_EQ(TextOf(second, "map"), "Map");
    EXPECT_FALSE(second.Contains("extra"));
}

TEST(TranslationHolder, TextsAreExact) {
    struct Case {
        const char* lng;
        const char* key;
        const char* text;
    };
    // The cases fix details that are easy to lose: two dots in the Hungarian ov_update_check
    // against three in ov_download_check, the space before the line break in weblink, and the
    // {NAME} and {SIZE} placeholders. Neighbouring string literals are joined into one, so the
    // splits in long rows are not part of the text. The last row expects an existing key with an
    // empty text; a missing key would give the marker instead.
    const Case cases[] = {
        {"hu", "invalid_project_database", "Ez a Orvanta jelenleg nem érhető el!"},
        {"hu", "ov_update_check", "Frissítések keresése.."},
        {"hu", "ov_download_check", "Frissítések keresése..."},
        {"hu", "ov_download_info", "{NAME}\n\nAz alkalmazás\n{SIZE} MB adatot fog letölteni!"},
        {"hu", "ov_download_not_enough_space", "A telefonodon nincs elegendő hely a letöltéshez!"},
        {"hu", "ov_no_data", "Nincs megjeleníthető tartalom!"},
        {"hu", "qr_no_poi_found", "Nincs megjeleníthető tartalom."},
        {"hu", "weblink", "Weboldal megnyitása \n__________________"},
        {"hu", "err_restart_app", "Alkalmazáshiba történt, kérem indítsa újra az alkalmazást"},
        {"hu", "navigation_HOME", "Kezdő képernyő"},
        {"hu", "game_velmorin_plant_search_category2", "Keress évelő növényeket!"},
        {"hu", "game_velmorin_puzzle_dialog",
         "Az ujjad segítségével húzd a képrészleteket a helyükre.\nHa jó helyre tetted, akkor az "
         "adott\nmozaik a "
         "helyén marad."},
        {"hu", "game_velmorin_book_puzzle_texts",
         "Előzékpapír|Él,perem|Oromszegő|Gerinc|Nyílás|Jelzőszalag|Könyvtest|Hát|Regiszterek|Bordák|Láb|"
         "Tábla|"
         "Hosszmetszés|Előzékpapír"},
        {"en", "ov_download_size", "Update found!\nSize: {SIZE} MB"},
        {"en", "project_welcome_numbers", "Using numbers in the\nexhibitionfaster to navigate."},
        {"en", "weblink", "Open website \n___________"},
        {"en", "welcome_start_button", "Let's start!"},
        {"en", "game_velmorin_snail_success",
         "<size=20>Congratulations!</size>\n\n<size=10>You have found all the snails!</size>"},
        {"en", "game_velmorin_book_puzzle_texts",
         "Endpaper|Edge, brim|Gable cover|Rootlet|Opening|Warning tape|Book body|Book back|Registers|Book "
         "ribs|Book foot|Table|Length of intersection|Endpaper"},
        {"de", "ov_download_size", "Update gefunden!\nGröße: {SIZE} MB"},
        {"de", "ov_download_info", "{NAME}\n\nDie App lädt\n{SIZE} MB Daten herunter!"},
        {"de", "ov_download_check", "Nach Updates suchen ..."},
        {"de", "ov_download_wait", "wird heruntergeladen..."},
        {"de", "project_welcome_base",
         "{NAME} heißt Sie willkommen! Einige nützliche Informationen zu Beginn."},
        {"de", "weblink", "Webseite öffnen \n___________"},
        {"de", "privacy_policy", "Datenschutzerklärung"},
        {"de", "navigation_DETAILS", "Profil"},
        {"de", "game_velmorin_maze", "Labyrinth"},
        {"de", "game_velmorin_maze_dialog", ""},
    };
    for (auto& c : cases) {
        EXPECT_EQ(TextOf(TranslationHolder::Get(c.lng), c.key), c.text) << c.lng << " " << c.key;
    }
}

// Compared in full, so a change to any word of the consent text has to be made here as well. Each
// text opens with its bold heading, closed before a blank line.
TEST(TranslationHolder, ConsentTextsBeginWithABoldHeading) {
    auto hu = TranslationHolder::Get("hu");
    auto en = TranslationHolder::Get("en");
    auto de = TranslationHolder::Get("de");
    EXPECT_EQ(
        TextOf(en, "stat_permission"),
        "<b>Data collection</b>\n\nPlease allow us to collect statistics about your use of the app.\n\nThe "
        "information we collect will not be disclosed to third parties. During data collection, we store "
        "the unique identifier of your device (which is a generated alphanumeric code) and the identifier "
        "of the points viewed (along with a time stamp).\n\nThe data is sent automatically when you start "
        "and close the application.");
    EXPECT_EQ(
        TextOf(hu, "stat_permission"),
        "<b>Statisztikai adatgyűjtés</b>\n\nKérük engedélyezze, hogy statisztikai adatokat gyűjtsünk az "
        "alkalmazás használatáról.\n\nA begyűjtött információkat nem adjuk ki harmadik fél számára. Az "
        "adatgyűjtés során eltároljuk az Ön eszközének egyedi azonosítóját (mely egy generált alfanumerikus "
        "kód) és megtekintett pontok azonosítóját (időbélyeggel együtt).\n\nAz adatokat az alkalmazás "
        "indításánál és bezárásánál küldi el a automatikusan a program.");
    EXPECT_EQ(
        TextOf(de, "stat_permission"),
        "<b>Beitrag</b>\n\nBitte erlauben Sie uns, Statistiken über Ihre Nutzung der App zu "
        "sammeln.\n\nDie von uns gesammelten Informationen werden nicht an Dritte weitergegeben. Während "
        "der Datenerfassung speichern wir die eindeutige Kennung Ihres Geräts (einen generierten "
        "alphanumerischen Code) und die Kennung der angezeigten Punkte (zusammen mit einem "
        "Zeitstempel).\n\nDie Daten werden automatisch gesendet, wenn Sie die Anwendung starten und "
        "schließen.");
    // Rows stand in the order of the tables array below, English, Hungarian, German, and hold the
    // accepting label first. The loop pairs them by index, so both must be reordered together.
    const std::vector<std::vector<std::string>> buttons = {
        {"Allow", "Reject"}, {"Engedélyezés", "Elutasítás"}, {"Zulassung", "Ablehnung"}};
    const TranslationTable* tables[] = {&en, &hu, &de};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(TextOf(*tables[i], "stat_permission_ok"), buttons[i][0]);
        EXPECT_EQ(TextOf(*tables[i], "stat_permission_cancel"), buttons[i][1]);
    }
}

TEST(TranslationHolder, OnlyTheAudioGuideLabelIsSharedBetweenEnglishAndGermanInterfaces) {
    auto en = TranslationHolder::Get("en");
    auto de = TranslationHolder::Get("de");
    auto hu = TranslationHolder::Get("hu");
    std::vector<std::string> same;
    for (auto& key : interfaceKeys) {
        // A key missing from both tables would give equal markers and so end up in the list,
        // failing the test as well.
        if (TextOf(en, key) == TextOf(de, key)) {
            same.push_back(key);
        }
    }
    EXPECT_EQ(same, std::vector<std::string>{"audio_guide"});
    // Hungarian has the same label, which is why the translation check reports audio_guide for
    // English and German.
    EXPECT_EQ(TextOf(hu, "audio_guide"), "Audioguide");
    EXPECT_EQ(TextOf(de, "audio_guide"), "Audioguide");
}

TEST(TranslationHolder, EnglishAndGermanShareTheEnglishGameTexts) {
    auto hu = TranslationHolder::Get("hu");
    auto en = TranslationHolder::Get("en");
    auto de = TranslationHolder::Get("de");
    for (auto& key : gameKeys) {
        // German carries the English game texts, so adding a German translation to the tables
        // means changing this expectation.
        EXPECT_EQ(TextOf(en, key), TextOf(de, key)) << key;
        EXPECT_NE(TextOf(hu, key), TextOf(en, key)) << key;
        // The dialog texts exist in Hungarian but are empty in English and German. The keys are
        // present all the same: for a missing one TextOf would give its non-empty marker.
        bool dialog = key.ends_with("_dialog");
        EXPECT_EQ(TextOf(en, key).empty(), dialog) << key;
        EXPECT_FALSE(TextOf(hu, key).empty()) << key;
    }
    // The text is one list joined by |, with 14 entries in both languages. The first and last
    // entry are the same word, Endpaper in English, and count twice.
    EXPECT_EQ(Split(TextOf(hu, "game_velmorin_book_puzzle_texts"), '|').size(), 14u);
    EXPECT_EQ(Split(TextOf(en, "game_velmorin_book_puzzle_texts"), '|').size(), 14u);
    for (auto& key : gameKeys) {
        // Success texts open with a large heading, a blank line and the start of a smaller body;
        // just these openings are fixed here.
        if (key.ends_with("_success")) {
            EXPECT_TRUE(TextOf(hu, key).starts_with("<size=20>Gratulálunk!</size>\n\n<size=10>")) << key;
            EXPECT_TRUE(TextOf(en, key).starts_with("<size=20>Congratulations!</size>\n\n<size=10>")) << key;
        }
    }
}

TEST(TranslationHolder, PlaceholdersAppearInEveryLanguage) {
    for (const char* lng : {"hu", "en", "de"}) {
        auto table = TranslationHolder::Get(lng);
        EXPECT_NE(TextOf(table, "ov_download_info").find("{NAME}"), std::string::npos) << lng;
        EXPECT_NE(TextOf(table, "ov_download_info").find("{SIZE}"), std::string::npos) << lng;
        EXPECT_NE(TextOf(table, "ov_download_size").find("{SIZE}"), std::string::npos) << lng;
        EXPECT_NE(TextOf(table, "project_welcome_base").find("{NAME}"), std::string::npos) << lng;
        // Three keys may hold an opening brace; in any other text it fails the test. A new text
        // with a placeholder has to be added to this condition.
        for (auto& [key, text] : table) {
            if (key != "ov_download_info" && key != "ov_download_size" && key != "project_welcome_base") {
                EXPECT_EQ(text.find('{'), std::string::npos) << lng << " " << key;
            }
        }
    }
}

TEST(TranslationTable, SetReplacesInPlaceAndFindsByKey) {
    TranslationTable table;
    table.Set("b", "1");
    table.Set("a", "2");
    table.Set("b", "3");
    // The second Set for b replaces the text where it stands: the order stays b, a and no second
    // entry appears.
    EXPECT_EQ(KeysOf(table), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(TextOf(table, "b"), "3");
    EXPECT_EQ(table.Find("c"), nullptr);
    // HasText searches the current texts: 2 is still held by a, while 1 was replaced by 3.
    EXPECT_TRUE(table.HasText("2"));
    EXPECT_FALSE(table.HasText("1"));
}
