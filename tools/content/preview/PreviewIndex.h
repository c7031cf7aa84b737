#pragma once

#include "tools/content/preview/PreviewPages.h"
#include "tools/content/preview/PreviewRunner.h"

#include <filesystem>
#include <string>
#include <vector>

namespace guide {

// The pages of one language, kind by kind, with why a page has no picture.
struct PreviewLanguage {
    std::string Language;
    std::vector<PreviewPage> Pages;
    PageErrors Errors;
};

// Writes out/index.html: a contact sheet of every page of every language, each picture linked to
// its file, and the reason where a page has none.
void WritePreviewIndex(const std::filesystem::path& out, const std::string& title,
                       const std::vector<PreviewLanguage>& languages);

} // namespace guide
