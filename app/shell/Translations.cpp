#include "app/shell/Translations.h"

#include "app/shell/TranslationHolder.h"
#include "platform/core/Failure.h"
#include "platform/core/Log.h"

#include <exception>
#include <filesystem>
#include <string_view>

namespace guide {

namespace {

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

std::string ReplaceAll(std::string text, const std::string& search, const std::string& replacement) {
    for (auto at = text.find(search); at != std::string::npos;
         at = text.find(search, at + replacement.size())) {
        text.replace(at, search.size(), replacement);
    }
    return text;
}

// "guide::Translations::Get" out of the compiler's full signature.
std::string MethodName(std::string_view signature) {
    signature = signature.substr(0, signature.find('('));
    auto space = signature.rfind(' ');
    return std::string(space == std::string_view::npos ? signature : signature.substr(space + 1));
}

std::string Where(const std::exception& e) {
    const std::source_location* where = platform::WhereOf(e);
    if (!where) {
        return "unknown place";
    }
    return std::filesystem::path(where->file_name()).filename().string() +
           " | Method: " + MethodName(where->function_name()) + " | Line: " + std::to_string(where->line()) +
           " | Column: " + std::to_string(where->column());
}

} // namespace

Translations::Translations(const std::string& lng) : texts(TranslationHolder::Get(lng)) {}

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
            if (IsBlank(searchStrs[i])) {
                continue;
            }
            if (i >= replaceStrs.size()) {
                throw platform::Failure("no replacement for the search string \"" + searchStrs[i] +
                                        "\" at index " + std::to_string(i));
            }
            result = ReplaceAll(std::move(result), searchStrs[i], replaceStrs[i]);
        }
        return result;
    } catch (const std::exception& e) {
        platform::Log::Error("Translations Get method failed: " + std::string(e.what()) + " (" + Where(e) +
                             ")");
        return *text;
    }
}

} // namespace guide
