/*
 * Supplies the German interface texts as a read-only view over one fixed array of key and text
 * pairs. TranslationHolder::Get joins this list with the shared English game texts, so a German
 * table has German screens but English games. The keys are the same 42 as in the Hungarian
 * interface list and stand in the same order. A key added or dropped on one side only shows up as
 * a MISSING line in the translation check.
 */
#include "app/shell/TranslationTexts.h"

namespace guide {

// The German interface texts.
std::span<const TranslationEntry> GermanInterfaceTexts() {
    // The array must be static because the returned span only points into it; with automatic
    // storage the view would dangle as soon as the function returned. Keys are matched exactly,
    // capitals included, as in navigation_HOME. Placeholders such as {NAME} are also found by
    // exact search, so one that is misspelled or translated here would stay visible in the text
    // after Translations::Get.
    static constexpr TranslationEntry texts[] = {
        {"invalid_project_database", "Diese Orvanta ist derzeit nicht verfügbar."},
        {"ov_update_check", "Auf Updates prüfen..."},
        {"ov_no_data", "Es ist kein Inhalt zum Anzeigen vorhanden."},
        {"ov_download_check", "Nach Updates suchen ..."},
        {"ov_download_info", "{NAME}\n\nDie App lädt\n{SIZE} MB Daten herunter!"},
        {"ov_download_size", "Update gefunden!\nGröße: {SIZE} MB"},
        {"ov_download_ok", "Aktualisiere es!"},
        {"ov_download_cancel", "Nein"},
        {"ov_download_question", "Bist du sicher, dass du weitermachst?"},
        {"ov_download_in_progress", "Wird geprüft."},
        {"ov_download_wait", "wird heruntergeladen..."},
        {"ov_download_no_internet", "Zum Herunterladen ist eine Internetverbindung erforderlich!"},
        {"ov_download_internal_error", "Derzeit nicht aktualisierbar."},
        {"ov_download_continue", "Weiter"},
        {"ov_download_not_enough_space",
         "Sie haben nicht genügend freien Festplattenspeicher auf Ihrem Gerät zum Herunterladen."},
        {"qr_no_poi_found", "Es ist kein Inhalt zum Anzeigen vorhanden."},
        {"qr_info_line", "Sie können auf weitere Informationen zugreifen, indem Sie diesen QR-Code scannen."},
        {"cat_is_empty", "Es ist kein Inhalt zum Anzeigen vorhanden."},
        {"audio_guide", "Audioguide"},
        {"map", "Karte"},
        {"home", "Zuhause"},
        {"back", "Verlasse dieses Spiel"},
        {"list", "Liste"},
        {"favorites", "Favoriten"},
        {"project_welcome_base", "{NAME} heißt Sie willkommen! Einige nützliche Informationen zu Beginn."},
        {"project_welcome_numbers", "Verwenden von Zahlen in der\nAusstellung schneller zu navigieren."},
        {"project_welcome_qr",
         "Verwenden Sie die Kamera Ihres Mobiltelefons,\num sofort auf die Inhalte zuzugreifen."},
        {"project_welcome_watched",
         "Sie können die Orte, die Sie bereits\nbesucht haben, mit diesem Symbol markieren."},
        {"action_start_game", "STARTE DAS SPIEL"},
        {"scene_action_load_failed", "Ein Fehler ist aufgetreten!"},
        {"welcome_start_button", "Lasst uns beginnen!"},
        {"weblink", "Webseite öffnen \n___________"},
        {"numbers_cancel", "Stornieren"},
        {"stat_permission",
         "<b>Beitrag</b>\n\nBitte erlauben Sie uns, Statistiken über Ihre Nutzung der App zu sammeln.\n\nDie "
         "von uns gesammelten Informationen werden nicht an Dritte weitergegeben. Während der Datenerfassung "
         "speichern wir die eindeutige Kennung Ihres Geräts (einen generierten alphanumerischen Code) und "
         "die Kennung der angezeigten Punkte (zusammen mit einem Zeitstempel).\n\nDie Daten werden "
         "automatisch gesendet, wenn Sie die Anwendung starten und schließen."},
        {"stat_permission_ok", "Zulassung"},
        {"stat_permission_cancel", "Ablehnung"},
        {"err_restart_app", "Ein Anwendungsfehler ist aufgetreten. Bitte starten Sie die Anwendung neu."},
        {"privacy_policy", "Datenschutzerklärung"},
        {"videolink", "Video ansehen"},
        {"navigation_HOME", "Home Screen"},
        {"navigation_LIST", "Punkte"},
        {"navigation_DETAILS", "Profil"},
    };
    // The span takes its length from the array, so adding an entry needs no count to be updated
    // elsewhere.
    return texts;
}

} // namespace guide
