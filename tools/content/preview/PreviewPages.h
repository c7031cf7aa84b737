#pragma once

#include "tools/content/ContentRows.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace guide {

// One page of the guide that the preview draws: what it shows, where its picture goes, and the
// script steps that take the guide there from the project scene's start.
struct PreviewPage {
    std::string Kind;  // "home", "category", "list", "map", "details"
    std::string Id;    // "", "<group>", "<category>", "<category>-<level>", "<POI>"
    std::string Title; // for the contact sheet
    std::string File;  // below the language's folder: "home.png", "poi-12.png", ...
    nlohmann::json Steps = nlohmann::json::array();
    std::string Fingerprint; // changes when what the page shows changes (--watch)
    // What the guide is started with for the page (e.g. "--open-poi", "12,3,1"); a page with
    // arguments of its own is drawn by a guide process of its own.
    std::vector<std::string> GuideArguments = {};
    // When not empty, why the guide has no such page to draw (the contact sheet says so).
    std::string NotDrawn = {};
};

// Whether the guide's scene holds an element of the name (or, for "", whether the scene exists).
using PreviewSceneProbe = std::function<bool(const std::string& scene, const std::string& element)>;

// A kind of page. Each view of the guide adds one: the pages it has for a language of the
// content, and whether the guide in the given assets has the view yet (else the contact sheet
// says so instead of showing a picture).
class PreviewPageKind {
public:
    virtual ~PreviewPageKind() = default;
    virtual std::string Name() const = 0;
    // Empty when the guide can show the kind; otherwise why not.
    virtual std::string Missing(const PreviewSceneProbe& sceneHas) const = 0;
    virtual std::vector<PreviewPage> Pages(const ContentRowList& rows, const std::string& language) const = 0;
};

// The kinds, in the order the contact sheet lists them.
const std::vector<std::unique_ptr<PreviewPageKind>>& PreviewPageKinds();

// The scene the preview starts the guide in.
inline constexpr const char* PreviewStartScene = "02_project_home";

} // namespace guide
