#pragma once

#include "app/settings/ProjectData.h"
#include "app/shell/TranslationTable.h"

#include <string>
#include <vector>

namespace guide {

// The interface texts of one language.
class Translations {
public:
    explicit Translations(const std::string& lng);

    // The language whose texts a project's screens show for the stored code: the code itself when
    // the interface has texts in it, else the project's first language (the empty code of a device
    // language outside the table, or a known language without texts), so that the visitor never
    // reads raw keys. Nothing is stored.
    static std::string TextLanguage(const std::string& lng, const ProjectData& project);

    TranslationTable texts;

    // The text of a key; a key the table lacks is returned unchanged.
    std::string Get(const std::string& key) const;
    // The text with every occurrence of each non-blank search string replaced by the
    // replacement at the same index. Without a replacement for one of them, the failure
    // is logged and the text comes back without replacements.
    std::string Get(const std::string& key, const std::vector<std::string>& searchStrs,
                    const std::vector<std::string>& replaceStrs) const;
};

} // namespace guide
