/*
 * Keeps findings in a vector in the order they first came, with a hash map from each finding's key
 * to its index for merging repeats. New items enter through Add, Append included, which keeps the
 * map, the vector and the error count in step. Which languages to name is decided when a line or
 * the JSON is made, so SetLanguages may follow the adds but has to precede the output.
 */
#include "tools/content/Findings.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace guide {

void Findings::Error(std::string text) {
    Add(FindingLevel::Error, {}, std::move(text));
}

void Findings::Warning(std::string text) {
    Add(FindingLevel::Warning, {}, std::move(text));
}

void Findings::Add(FindingLevel level, FindingPlace place, std::string text, std::string hint,
                   const std::string& language) {
    // The zero bytes keep neighbouring parts apart: file "a" with field "bc" differs from file
    // "ab" with field "c". The language is left out on purpose, so the same finding in another
    // language meets the same key. The key is built first because place, text and hint are moved
    // from below.
    std::string key = std::string(level == FindingLevel::Error ? "e" : "w") + '\0' + place.File + '\0' +
                      place.Field + '\0' + text + '\0' + hint;
    if (auto found = byKey_.find(key); found != byKey_.end()) {
        // A repeat adds at most its language and is not counted again.
        std::vector<std::string>& languages = items_[found->second].Languages;
        if (!language.empty() && std::find(languages.begin(), languages.end(), language) == languages.end()) {
            languages.push_back(language);
        }
        return;
    }
    Finding finding{level, std::move(place), std::move(text), std::move(hint), {}};
    if (!language.empty()) {
        finding.Languages.push_back(language);
    }
    // The size before push_back is the new item's index, so this line must come first.
    byKey_.emplace(std::move(key), items_.size());
    items_.push_back(std::move(finding));
    // Adds 1 for an error and 0 for a warning; WarningCount is the rest of the items.
    errors_ += level == FindingLevel::Error;
}

void Findings::Append(const Findings& other) {
    for (const Finding& item : other.items_) {
        // Without languages the loop below would run zero times and the finding would be lost.
        if (item.Languages.empty()) {
            Add(item.Level, item.Place, item.Text, item.Hint);
        }
        for (const std::string& language : item.Languages) {
            Add(item.Level, item.Place, item.Text, item.Hint, language);
        }
    }
}

std::vector<std::string> Findings::LanguagesShown(const Finding& finding) const {
    // With content in en and hu, a finding in both names none and one in hu names hu. The empty
    // check is needed because all_of is true for an empty list, which would hide the languages
    // when none were set.
    bool all =
        !languages_.empty() && std::all_of(languages_.begin(), languages_.end(), [&](const std::string& l) {
            return std::find(finding.Languages.begin(), finding.Languages.end(), l) !=
                   finding.Languages.end();
        });
    return all ? std::vector<std::string>{} : finding.Languages;
}

std::string Findings::Line(const Finding& item) const {
    std::string line = item.Level == FindingLevel::Error ? "error: " : "warning: ";
    std::string place = item.Place.File;
    if (!item.Place.Field.empty()) {
        place += (place.empty() ? "" : " ") + item.Place.Field;
    }
    if (!place.empty()) {
        line += place + ": ";
    }
    line += item.Text;
    std::vector<std::string> languages = LanguagesShown(item);
    if (!languages.empty()) {
        line += " (in ";
        for (size_t i = 0; i < languages.size(); ++i) {
            line += (i ? ", " : "") + languages[i];
        }
        line += ")";
    }
    if (!item.Hint.empty()) {
        line += " -- fix: " + item.Hint;
    }
    return line;
}

void Findings::Print(std::ostream& out) const {
    for (const Finding& item : items_) {
        out << Line(item) << '\n';
    }
}

void Findings::PrintJson(std::ostream& out) const {
    // Made as an array so that no findings print as [] and not as null.
    nlohmann::json list = nlohmann::json::array();
    for (const Finding& item : items_) {
        list.push_back({{"level", item.Level == FindingLevel::Error ? "error" : "warning"},
                        {"file", item.Place.File},
                        {"field", item.Place.Field},
                        {"message", item.Text},
                        {"hint", item.Hint},
                        {"languages", LanguagesShown(item)}});
    }
    out << list.dump(2) << '\n';
}

} // namespace guide
