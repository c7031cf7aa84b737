/*
 * Holds the English interface texts and the English game texts as two separate lists, each
 * returned as a view over its own fixed array. The split lets TranslationHolder use the game list
 * twice: after the English interface texts for "en" and after the German ones for "de". A change
 * to a game text here therefore alters both languages, while a change to an interface text touches
 * English only. Join copies the entries into a table, so the arrays themselves are never modified.
 */
#include "app/shell/TranslationTexts.h"

namespace guide {

// The English interface texts.
std::span<const TranslationEntry> EnglishInterfaceTexts() {
    // Adjacent string literals are joined into one text with nothing put between them, so each
    // piece of stat_permission that breaks off inside a sentence ends with a space; without it two
    // words would run together. ov_no_data, qr_no_poi_found and cat_is_empty carry the same
    // sentence under separate keys, so each can be reworded alone. {SIZE} occurs in
    // ov_download_info and ov_download_size, {NAME} in ov_download_info and project_welcome_base;
    // a new wording has to keep them for the values to appear.
    static constexpr TranslationEntry texts[] = {
        {"invalid_project_database", "This orvanta is not accessible at the moment."},
        {"ov_update_check", "Check for updates..."},
        {"ov_no_data", "There is no content to view."},
        {"ov_download_check", "Searching for updates..."},
        {"ov_download_info", "{NAME}\n\nThe app will download\n{SIZE} MB of data!"},
        {"ov_download_size", "Update found!\nSize: {SIZE} MB"},
        {"ov_download_ok", "Update it!"},
        {"ov_download_cancel", "No"},
        {"ov_download_question", "Are you sure you continue?"},
        {"ov_download_in_progress", "Being verified."},
        {"ov_download_wait", "Downloading..."},
        {"ov_download_no_internet", "An internet connection is required to download!"},
        {"ov_download_internal_error", "Not updatable at the moment."},
        {"ov_download_continue", "Continue"},
        {"ov_download_not_enough_space",
         "You have not enough free hard drive space on your device to download."},
        {"qr_no_poi_found", "There is no content to view."},
        {"qr_info_line", "You may access more information by scanning this QR code."},
        {"cat_is_empty", "There is no content to view."},
        {"audio_guide", "Audioguide"},
        {"map", "Map"},
        {"home", "Home"},
        {"back", "Exit from this game"},
        {"list", "List"},
        {"favorites", "Favorites"},
        {"project_welcome_base", "{NAME} welcomes you! Some useful information at the start."},
        {"project_welcome_numbers", "Using numbers in the\nexhibitionfaster to navigate."},
        {"project_welcome_qr", "Use the camera of your mobile phone\nto access the content at once."},
        {"project_welcome_watched", "You can mark the locations you\nalready visited with this icon."},
        {"action_start_game", "START THE GAME"},
        {"scene_action_load_failed", "An error occurred!"},
        {"welcome_start_button", "Let's start!"},
        {"weblink", "Open website \n___________"},
        {"numbers_cancel", "Cancel"},
        {"stat_permission",
         "<b>Data collection</b>\n\nPlease allow us to collect statistics about your use of the app.\n\nThe "
         "information we collect will not be disclosed to third parties. During data collection, we store "
         "the unique identifier of your device (which is a generated alphanumeric code) and the identifier "
         "of the points viewed (along with a time stamp).\n\nThe data is sent automatically when you start "
         "and close the application."},
        {"stat_permission_ok", "Allow"},
        {"stat_permission_cancel", "Reject"},
        {"err_restart_app", "An application error has occurred, please restart the application."},
        {"privacy_policy", "Privacy Policy"},
        {"videolink", "Watch video"},
        {"navigation_HOME", "Home"},
        {"navigation_LIST", "Points"},
        {"navigation_DETAILS", "Details"},
    };
    // The view stays valid for the whole run because the array has static storage. It owns nothing
    // and gives const access, so callers can hold it or copy from it but cannot edit the texts
    // through it.
    return texts;
}

// The English game texts, which the German table shares; the games' instructions have no English version.
std::span<const TranslationEntry> EnglishGameTexts() {
    // The 27 keys match the Hungarian game list in name and order. An entry whose text is empty
    // still counts as present: Translations::Get returns the empty text, whereas removing the
    // entry would make it return the raw key and add a MISSING line to the check for both "en" and
    // "de". game_velmorin_book_puzzle_texts is a single string of fourteen names separated by
    // bars, as many as in Hungarian; it is stored and returned whole, so a name must not contain a
    // bar itself.
    static constexpr TranslationEntry texts[] = {
        {"game_velmorin_snail", "Snails in the church"},
        {"game_velmorin_snail_info",
         "In the spiral there is the perpetual cycle of life, the eternal restart. The most common ornaments "
         "of baroque are shell and snail patterns. In our church snails appear in many places. How many do "
         "you find of these?"},
        {"game_velmorin_snail_success",
         "<size=20>Congratulations!</size>\n\n<size=10>You have found all the snails!</size>"},
        {"game_velmorin_snail_dialog", ""},
        {"game_velmorin_maze", "Labyrinth"},
        {"game_velmorin_maze_info", "Help the monks to get into the church."},
        {"game_velmorin_maze_success",
         "<size=20>Congratulations!</size>\n\n<size=10>The monk got inside the church.</size>"},
        {"game_velmorin_maze_dialog", ""},
        {"game_velmorin_stone_puzzle", "Floor brick puzzle"},
        {"game_velmorin_stone_puzzle_info", "Arrange the mosaic image of the shuffled floor bricks."},
        {"game_velmorin_stone_puzzle_success",
         "<size=20>Congratulations!</size>\n\n<size=10>You arranged the floor image.</size>"},
        {"game_velmorin_puzzle_dialog", ""},
        {"game_velmorin_saint_orvel", "Saint Orvel's legend"},
        {"game_velmorin_saint_orvel_info", "Put together the Saint Orvel icon according to the original."},
        {"game_velmorin_saint_orvel_success",
         "<size=20>Congratulations!</size>\n\n<size=10>You arranged the image.</size>"},
        {"game_velmorin_plant_search", "Herb finder"},
        {"game_velmorin_plant_search_success",
         "<size=20>Congratulations!</size>\n\n<size=10>You've found all the herbs.</size>"},
        {"game_velmorin_plant_search_category_subtext", "The images help you."},
        {"game_velmorin_plant_search_category1", "Find soothing herbs."},
        {"game_velmorin_plant_search_category2", "Find perennial plants."},
        {"game_velmorin_plant_search_category3", "Find spice plants."},
        {"game_velmorin_plant_search_dialog", ""},
        {"game_velmorin_book_puzzle", "Parts of the book"},
        {"game_velmorin_book_puzzle_info", "Search for the missing titles and\ntap on the question marks."},
        {"game_velmorin_book_puzzle_success",
         "<size=20>Congratulations!</size>\n\n<size=10>You've pasted the book parts.</size>"},
        {"game_velmorin_book_puzzle_texts",
         "Endpaper|Edge, brim|Gable cover|Rootlet|Opening|Warning tape|Book body|Book back|Registers|Book "
         "ribs|Book foot|Table|Length of intersection|Endpaper"},
        {"game_velmorin_book_puzzle_dialog", ""},
    };
    // Both callers in TranslationHolder::Get receive a view of the same array, and each Join makes
    // its own copies, so the English and German tables stay independent once built.
    return texts;
}

} // namespace guide
