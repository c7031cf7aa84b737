#pragma once

#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace guide {

enum class FindingLevel { Error, Warning };

// Where a finding is: the file of the content (content.json, database.db, a media file, the
// archive) and the place in it: a JSON pointer ("/pois/3/code"), "line N", or a database row's
// table, id and column ("POIs Id 5 Codename"). Either may be empty.
struct FindingPlace {
    std::string File;
    std::string Field;
    bool operator==(const FindingPlace&) const = default;
};

struct Finding {
    FindingLevel Level;
    FindingPlace Place;
    std::string Text;
    std::string Hint;                   // how to mend it; may be empty
    std::vector<std::string> Languages; // the content languages it was found in; empty: not language-bound
};

// What the checks found, in the order found. A finding repeated for several languages is kept
// once, with its languages, so a problem is one line however many languages the content has.
class Findings {
public:
    void Error(std::string text);
    void Warning(std::string text);
    void Add(FindingLevel level, FindingPlace place, std::string text, std::string hint = {},
             const std::string& language = {});
    // Adds every finding of other, in its order.
    void Append(const Findings& other);
    // The content's languages: a finding made in all of them names none.
    void SetLanguages(std::vector<std::string> languages) { languages_ = std::move(languages); }

    bool HasErrors() const { return errors_ > 0; }
    int ErrorCount() const { return errors_; }
    int WarningCount() const { return static_cast<int>(items_.size()) - errors_; }
    const std::vector<Finding>& Items() const { return items_; }

    // One line each: "error: content.json /pois/3/code: text (in hu) -- fix: hint".
    void Print(std::ostream& out) const;
    // A JSON array of {"level", "file", "field", "message", "hint", "languages"}.
    void PrintJson(std::ostream& out) const;
    // The line Print writes for one finding.
    std::string Line(const Finding& finding) const;

private:
    std::vector<std::string> LanguagesShown(const Finding& finding) const;

    std::vector<Finding> items_;
    std::unordered_map<std::string, size_t> byKey_;
    std::vector<std::string> languages_;
    int errors_ = 0;
};

} // namespace guide
