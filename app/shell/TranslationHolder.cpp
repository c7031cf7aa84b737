/*
 * Builds a language's table from the built-in lists and checks the other languages against
 * Hungarian. Get joins an interface list and a game list into a fresh table that the caller owns.
 * The check gathers language codes, reduces them to distinct ones, and turns each comparison into
 * text lines; it changes no table.
 */
#include "app/shell/TranslationHolder.h"

#include "app/settings/AppSettings.h"
#include "app/shell/TranslationTexts.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/TextHelpers.h"

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <span>

namespace guide {

namespace {

// Entries are copied in list order, so the order of the parts becomes the iteration order. If a
// key occurs twice, the later text wins but stays at the first one's position.
TranslationTable Join(std::initializer_list<std::span<const TranslationEntry>> parts) {
    TranslationTable table;
    for (auto part : parts) {
        for (auto& e : part) {
            table.Set(e.Key, e.Text);
        }
    }
    return table;
}

} // namespace

TranslationTable TranslationHolder::Get(const std::string& lng) {
    if (lng == "hu") {
        return Join({HungarianInterfaceTexts(), HungarianGameTexts()});
    }
    if (lng == "en") {
        return Join({EnglishInterfaceTexts(), EnglishGameTexts()});
    }
    if (lng == "de") {
        return Join({GermanInterfaceTexts(), EnglishGameTexts()});
    }
    // "ro" and "sk" are known languages without texts; every other code has none either.
    return {};
}

std::vector<std::string> TranslationHolder::CheckTranslations() {
    std::vector<std::string> languages;
    for (auto& project : *AppSettings::Instance().ListOfProjects) {
        languages.insert(languages.end(), project.Languages.begin(), project.Languages.end());
    }
    return CheckTranslations(languages);
}

std::vector<std::string> TranslationHolder::CheckTranslations(const std::vector<std::string>& languages) {
    std::vector<std::string> codes;
    for (auto& lng : languages) {
        std::string code = platform::Trim(lng);
        // Hungarian is the reference and is not compared with itself. A vector with a linear
        // search keeps the codes in first-seen order, so {"en", " de", "en"} becomes en, de.
        if (!code.empty() && code != "hu" && std::find(codes.begin(), codes.end(), code) == codes.end()) {
            codes.push_back(code);
        }
    }

    std::vector<std::string> lines;
    const TranslationTable hu = Get("hu");
    for (auto& code : codes) {
        // The catch sits inside the loop so that a failure in one language is logged and the
        // remaining ones are still compared.
        try {
            auto found = CompareWithHungarian(code, hu, Get(code));
            lines.insert(lines.end(), found.begin(), found.end());
        } catch (const std::exception& e) {
            platform::Log::Error(platform::FailureText("Translations issue found: ", e));
        }
    }
    return lines;
}

std::vector<std::string> TranslationHolder::CompareWithHungarian(const std::string& code,
                                                                 const TranslationTable& hu,
                                                                 const TranslationTable& table) {
    const std::string upper = platform::Upper(code);
    std::vector<std::string> lines;
    for (auto& [key, huText] : hu) {
        // HasText looks through all texts of the other table, not just the one under this key.
        // "Audioguide" is the same word in Hungarian and German, so it gives "NOT TRANSLATED IN DE
        // -> audio_guide". An empty table, as for "ro", yields a MISSING line for every Hungarian
        // key.
        if (!table.Contains(key)) {
            lines.push_back("MISSING FROM " + upper + " -> " + key);
        } else if (table.HasText(huText)) {
            lines.push_back("NOT TRANSLATED IN " + upper + " -> " + key);
        }
    }
    for (auto& [key, text] : table) {
        if (!hu.Contains(key)) {
            lines.push_back("MISSING FROM HU -> " + key);
        }
    }
    return lines;
}

} // namespace guide
