#pragma once

#include "tools/content/preview/PreviewPages.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace guide {

// How the preview runs the real guide: its program and packaged assets, the edition, and the
// content archive to show in place of the edition's packaged one.
struct PreviewSetup {
    std::filesystem::path GuideProgram;
    std::filesystem::path Assets;
    std::string AppId;
    std::string EditionFolder; // the edition's folder below Projects/
    int ProjectId = 1;
    std::filesystem::path Archive;
    std::filesystem::path Work;        // the preview's own files (devices, scripts, logs)
    std::filesystem::path Out;         // the pictures: Out/<language>/<page file>
    std::filesystem::path GuideAssets; // made by PrepareGuideAssets
    std::string Size = "360x640";      // the phone's screen in pixels
};

// The guide's assets with the archive in place of the edition's packaged content: links to
// everything else, so nothing of the build's assets is touched. Made once per round, before the
// languages are drawn.
std::filesystem::path PrepareGuideAssets(const PreviewSetup& setup);

// Why a page has no picture, by page file; pages not named were drawn.
using PageErrors = std::map<std::string, std::string>;

// Draws the pages in one language with one headless guide process (again from the page after
// one that failed), on a fresh device whose packaged content is the archive: the language
// chosen and the statistics question answered, as on a phone that has been used before.
PageErrors DrawPages(const PreviewSetup& setup, const std::string& language,
                     const std::vector<PreviewPage>& pages);

// Whether the guide's assets hold the scene and, unless element is empty, an element of that name
// in it.
bool PreviewSceneHas(const PreviewSetup& setup, const std::string& scene, const std::string& element);

} // namespace guide
