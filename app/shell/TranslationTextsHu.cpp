/*
 * Holds the Hungarian interface and game texts, the reference against which TranslationHolder
 * compares the other languages. Both lists are joined for "hu", interface first, and that order is
 * also the order in which the check reports missing or untranslated keys. A new key belongs here
 * as well as in the other lists: if it is only elsewhere, the check reports it as MISSING FROM HU,
 * and a Hungarian screen asking for it gets the key itself instead of a text.
 */
#include "app/shell/TranslationTexts.h"

namespace guide {

// The Hungarian interface texts.
std::span<const TranslationEntry> HungarianInterfaceTexts() {
    // There is no fallback to another language for a single key, so a gap in this list shows as a
    // raw key. Line breaks and the bold tags in stat_permission are part of the text, and the
    // lookup passes them on unchanged. Placeholders are filled by plain replacement:
    // ov_download_size with {SIZE} replaced by 12 ends in "Mérete: 12 MB", the unit coming from
    // the text and not from the value. The other languages also write MB after {SIZE}, so a value
    // that brought its own unit would show it twice.
    static constexpr TranslationEntry texts[] = {
        {"invalid_project_database", "Ez a Orvanta jelenleg nem érhető el!"},
        {"ov_update_check", "Frissítések keresése.."},
        {"ov_no_data", "Nincs megjeleníthető tartalom!"},
        {"ov_download_check", "Frissítések keresése..."},
        {"ov_download_info", "{NAME}\n\nAz alkalmazás\n{SIZE} MB adatot fog letölteni!"},
        {"ov_download_size", "Frissítés található!\nMérete: {SIZE} MB"},
        {"ov_download_ok", "Frissítem!"},
        {"ov_download_cancel", "Most nem"},
        {"ov_download_question", "Biztosan folytatod?"},
        {"ov_download_in_progress", "Az ellenőrzés folyamatban van!"},
        {"ov_download_wait", "Letöltés..."},
        {"ov_download_no_internet", "A letöltéshez internetkapcsolatra van szükség!"},
        {"ov_download_internal_error", "A frissítés jelenleg nem hajtható végre!"},
        {"ov_download_continue", "Tovább"},
        {"ov_download_not_enough_space", "A telefonodon nincs elegendő hely a letöltéshez!"},
        {"qr_no_poi_found", "Nincs megjeleníthető tartalom."},
        {"qr_info_line", "A QR kód leolvasásával további információhoz juthatsz!"},
        {"cat_is_empty", "Nincs megjeleníthető tartalom."},
        {"audio_guide", "Audioguide"},
        {"map", "Térkép"},
        {"home", "Kezdőlap"},
        {"back", "Kilépés a játékból"},
        {"list", "Lista"},
        {"favorites", "Kedvencek"},
        {"project_welcome_base", "Üdvözöl a {NAME}!\nNéhány hasznos\ninformáció az elején!"},
        {"project_welcome_numbers", "A kiállításban található számok\nsegítségével gyorsabban navigálhatsz."},
        {"project_welcome_qr", "Használd a telefonod kameráját\na tartalom azonnali eléréséhez."},
        {"project_welcome_watched", "A meglátogatott helyszíneket ezzel\naz ikonnal jelölheted meg."},
        {"action_start_game", "JÁTÉK INDÍTÁSA!"},
        {"scene_action_load_failed", "Hoppá! Hiba történt!"},
        {"welcome_start_button", "Kezdjük el!"},
        {"weblink", "Weboldal megnyitása \n__________________"},
        {"numbers_cancel", "Bezár"},
        {"stat_permission",
         "<b>Statisztikai adatgyűjtés</b>\n\nKérük engedélyezze, hogy statisztikai adatokat gyűjtsünk az "
         "alkalmazás használatáról.\n\nA begyűjtött információkat nem adjuk ki harmadik fél számára. Az "
         "adatgyűjtés során eltároljuk az Ön eszközének egyedi azonosítóját (mely egy generált alfanumerikus "
         "kód) és megtekintett pontok azonosítóját (időbélyeggel együtt).\n\nAz adatokat az alkalmazás "
         "indításánál és bezárásánál küldi el a automatikusan a program."},
        {"stat_permission_ok", "Engedélyezés"},
        {"stat_permission_cancel", "Elutasítás"},
        {"err_restart_app", "Alkalmazáshiba történt, kérem indítsa újra az alkalmazást"},
        {"privacy_policy", "Adatvédelmi nyilatkozat"},
        {"videolink", "Videó megtekintése"},
        {"navigation_HOME", "Kezdő képernyő"},
        {"navigation_LIST", "Információs pontok"},
        {"navigation_DETAILS", "Adatlap"},
    };
    // Only a pointer and a length are returned; the strings are literals that live as long as the
    // program, so calling this repeatedly costs no copying until Join fills a table.
    return texts;
}

// The Hungarian texts of the first edition's games.
std::span<const TranslationEntry> HungarianGameTexts() {
    // Keys do not follow one pattern for every game, so they can't be built safely from a game's
    // name. The dialog after the stone puzzle entries is game_velmorin_puzzle_dialog, the
    // saint_orvel group has no dialog key, and plant_search has no info key; asking for such a
    // missing key returns the key itself. The stone puzzle and saint_orvel success texts are
    // identical. Since the check searches by text, leaving either one in Hungarian in another
    // language would report both keys as not translated.
    static constexpr TranslationEntry texts[] = {
        {"game_velmorin_snail", "Csigák a templomban"},
        {"game_velmorin_snail_info", "A spirálban benne van az élet körforgása, az örök újrakezdés. A barokk "
                                     "leggyakoribb díszítményei a kagyló- és csigaminták. Templomunkban "
                                     "számos helyen megjelennek a csigák. Te mennyit találsz meg belőlük?"},
        {"game_velmorin_snail_success",
         "<size=20>Gratulálunk!</size>\n\n<size=10>Megtaláltad az összes csigát.</size>"},
        {"game_velmorin_snail_dialog", "Keres meg a csigákat és az alkalmazásban található csiga ikonokra "
                                       "kattintva rögzítsd, mennyit találtál meg belőlük."},
        {"game_velmorin_maze", "Labirintus"},
        {"game_velmorin_maze_info", "Segíts a szerzetesnek bejutni a templomba!"},
        {"game_velmorin_maze_success",
         "<size=20>Gratulálunk!</size>\n\n<size=10>A szerzetes bejutott a templomba!</size>"},
        {"game_velmorin_maze_dialog",
         "Az ujjad segítségével irányítsd a szerzetes, aki követni fogja a mozgásodat."},
        {"game_velmorin_stone_puzzle", "Padlótégla kirakó"},
        {"game_velmorin_stone_puzzle_info", "Rakd ki a padlótégla összekevert mozaik képét!"},
        {"game_velmorin_stone_puzzle_success",
         "<size=20>Gratulálunk!</size>\n\n<size=10>Kiraktad a képet!</size>"},
        {"game_velmorin_puzzle_dialog", "Az ujjad segítségével húzd a képrészleteket a helyükre.\nHa jó "
                                        "helyre tetted, akkor az adott\nmozaik a helyén marad."},
        {"game_velmorin_saint_orvel", "Szent Orvel legendája képekben"},
        {"game_velmorin_saint_orvel_info", "Állítsd össze a Szent Orvel-ikont az eredeti alapján!"},
        {"game_velmorin_saint_orvel_success",
         "<size=20>Gratulálunk!</size>\n\n<size=10>Kiraktad a képet!</size>"},
        {"game_velmorin_plant_search", "Gyógynövény kereső"},
        {"game_velmorin_plant_search_success",
         "<size=20>Gratulálunk!</size>\n\n<size=10>Megtaláltad az összes gyógynövényt!</size>"},
        {"game_velmorin_plant_search_category_subtext", "A képek segítenek!"},
        {"game_velmorin_plant_search_category1", "Keress nyugtató hatású növényeket!"},
        {"game_velmorin_plant_search_category2", "Keress évelő növényeket!"},
        {"game_velmorin_plant_search_category3", "Keress fűszernövényeket!"},
        {"game_velmorin_plant_search_dialog",
         "Keres meg a kertünkben található gyógynövényeket és az alkalmazásban található növény ikonokra "
         "kattintva rögzítsd, mennyit találtál meg belőlük."},
        {"game_velmorin_book_puzzle", "A könyv részei"},
        {"game_velmorin_book_puzzle_info", "Keresd meg a hiányzó elnevezéseket\nés koppints a kérdőjelekre!"},
        {"game_velmorin_book_puzzle_success",
         "<size=20>Gratulálunk!</size>\n\n<size=10>Sikeresen beillesztetted a könyv részeit!</size>"},
        {"game_velmorin_book_puzzle_texts",
         "Előzékpapír|Él,perem|Oromszegő|Gerinc|Nyílás|Jelzőszalag|Könyvtest|Hát|Regiszterek|Bordák|Láb|"
         "Tábla|Hosszmetszés|Előzékpapír"},
        {"game_velmorin_book_puzzle_dialog",
         "Kattints az ujjad segítségével a könyv adott helyét jelző kérdőjelre a megjelenő kifejezéseknél."},
    };
    // A game key renamed here must be renamed in EnglishGameTexts too. Otherwise the check reports
    // the new name as missing from the other language and the old one as missing from Hungarian.
    return texts;
}

} // namespace guide
