#pragma once

#include "app/shell/TranslationTable.h"

#include <string>
#include <vector>

namespace guide {

// The built-in translation tables.
class TranslationHolder {
public:
    // A new table for "hu", "en" or "de"; "ro", "sk", the empty code and unknown codes give
    // an empty table. Codes are compared exactly.
    static TranslationTable Get(const std::string& lng);

    // Diagnostic lines comparing each language of the running edition's projects with the
    // Hungarian table; not used in normal operation.
    static std::vector<std::string> CheckTranslations();
    // The same for the given language codes (duplicates and blank codes are skipped).
    static std::vector<std::string> CheckTranslations(const std::vector<std::string>& languages);
    // The lines for one language code given its table and the Hungarian table.
    static std::vector<std::string> CompareWithHungarian(const std::string& code, const TranslationTable& hu,
                                                         const TranslationTable& table);
};

} // namespace guide
