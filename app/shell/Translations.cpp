/*
 * Looks up interface texts in one language's table, which is copied in at construction, and fills
 * in placeholders. TextLanguage is meant to run first, to choose a code that has texts. Lookup
 * problems never reach the caller as exceptions: an unknown key returns itself and a failed
 * replacement returns the plain text.
 */
#include "app/shell/Translations.h"

#include "app/shell/TranslationHolder.h"
#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/TextHelpers.h"

#include <exception>

namespace guide {

namespace {

std::string ReplaceAll(std::string text, const std::string& search, const std::string& replacement) {
    // The search resumes after the inserted text, so a replacement containing the search string
    // does not loop: "a" replaced by "aa" turns "aba" into "aabaa".
    for (auto at = text.find(search); at != std::string::npos;
         at = text.find(search, at + replacement.size())) {
        text.replace(at, search.size(), replacement);
    }
    return text;
}

} // namespace

Translations::Translations(const std::string& lng) : texts(TranslationHolder::Get(lng)) {}

std::string Translations::TextLanguage(const std::string& lng, const ProjectData& project) {
    // With "ro" and project languages {"hu", "en"} this gives "hu". The check for an empty list
    // also protects front() below, which needs at least one element.
    if ((!lng.empty() && !TranslationHolder::Get(lng).Empty()) || project.Languages.empty()) {
        return lng;
    }
    return project.Languages.front();
}

std::string Translations::Get(const std::string& key) const {
    return Get(key, {""}, {""});
}

std::string Translations::Get(const std::string& key, const std::vector<std::string>& searchStrs,
                              const std::vector<std::string>& replaceStrs) const {
    const std::string* text = texts.Find(key);
    if (!text) {
        return key;
    }
    try {
        std::string result = *text;
        for (std::size_t i = 0; i < searchStrs.size(); ++i) {
            // An empty search string would match at every position and ReplaceAll would never end.
            // Skipping comes before the index check, so a blank entry needs no replacement.
            if (platform::IsBlank(searchStrs[i])) {
                continue;
            }
            if (i >= replaceStrs.size()) {
                throw platform::Failure("no replacement for the search string \"" + searchStrs[i] +
                                        "\" at index " + std::to_string(i));
            }
            // Replacements run in sequence on the same result, so a later search string also
            // matches inside text inserted by an earlier one.
            result = ReplaceAll(std::move(result), searchStrs[i], replaceStrs[i]);
        }
        return result;
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureLine("Translations Get method failed: ", e));
        // The stored text is untouched by the loop, so replacements already made are dropped too.
        return *text;
    }
}

} // namespace guide
