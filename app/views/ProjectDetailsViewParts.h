#pragma once

#include "app/data/POIDataRow.h"
#include "platform/core/Color.h"

#include <cstddef>
#include <string>
#include <vector>

namespace platform {
class Button;
class Element;
class Text;
} // namespace platform

namespace guide {

struct ProjectData;

// What the POI page's source files share: the child positions of its header and footer bar,
// the header's geometry and small element helpers.
namespace details_view {

inline constexpr const char* PoiModule = "POI";

enum HeaderPart : size_t {
    PictureFrame = 0,
    HeaderBand = 1,
    NameText = 2,
    NumberText = 3,
    HeaderFavorite = 4,
    HeaderVisited = 5,
    HeaderAudioText = 6,
    HeaderAudioIcon = 7
};
enum FooterBarPart : size_t {
    PositionText = 0,
    FooterFavorite = 1,
    FooterVisited = 2,
    FooterAudioText = 3,
    FooterAudioIcon = 4,
    FooterBand = 5
};

// Header geometry below the picture (layout units from the header's top).
inline constexpr float PictureHeight = 264;
inline constexpr float NoPictureHeight = 120;
inline constexpr float TitleGap = 18;
inline constexpr float NameLeft = 76;
inline constexpr float SideMargin = 16;
inline constexpr float RowGap = 6;
inline constexpr float RowHeight = 44;
inline constexpr float HeaderBottomGap = 8;
inline constexpr float LastChildMinHeight = 50;
inline constexpr float SpacerTextSize = 6;
inline constexpr double LayoutWaitLimitSeconds = 30;

platform::Button* ButtonOf(platform::Element* element);
platform::Text* TextOf(platform::Element* element);
// Paints an image (keeping its own opacity) or a text.
void Paint(platform::Element* element, platform::Color color);
// Shows an element at alpha, taking taps, or hides it, taking none.
void SetShown(platform::Element* element, bool shown, float alpha = 1);
void LayOutNow(platform::Element* element);
bool HasVideo(const POIDataRow& poi);

// The gallery's pictures that lie in the project's folder, each with its caption; the others are
// left out and logged with the row id.
struct Gallery {
    std::vector<std::string> Files;
    std::vector<std::string> Texts;
};
Gallery GalleryOf(const POIDataRow& poi, const ProjectData* project);

// The description with, in a single project, the children's names as headings and their texts.
std::string PageText(const POIDataRow& poi, bool singleProject);

} // namespace details_view
} // namespace guide
