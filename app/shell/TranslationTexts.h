#pragma once

#include <span>

namespace guide {

// The built-in texts, one list per language and kind, in the order the tables keep:
// the interface texts first, then the games' texts.
struct TranslationEntry {
    const char* Key;
    const char* Text;
};

std::span<const TranslationEntry> HungarianInterfaceTexts();
std::span<const TranslationEntry> HungarianGameTexts();
std::span<const TranslationEntry> EnglishInterfaceTexts();
std::span<const TranslationEntry> GermanInterfaceTexts();
// Shared by the English and the German table.
std::span<const TranslationEntry> EnglishGameTexts();

} // namespace guide
