/*
 * Plain holder for one content row: it has no child list or UI links, and a parent is only an id.
 */
#pragma once

#include <string>

namespace guide {

// One row of the content table "POIs".
struct POIs {
    int Id = 0;
    std::string Name;
    std::string Alt;
    int Category = 0;
    std::string Image;
    // One string here, as is MediaFilesTexts; POIFields keeps the fields of these names as vectors
    // of strings.
    std::string MediaFiles;
    std::string MediaFilesTexts;
    std::string AudioGuideFile;
    float CoordX = 0;
    float CoordY = 0;
    std::string Description;
    std::string iBeacon;
    std::string Codename;
    std::string Number;
    std::string CategoryName;
    std::string Language;
    int Parent = 0;
    int Sequence = 0;
    int GroupChilds = 0;
    std::string Action;
    std::string WebsiteLink;
    std::string WebsiteLinkText;
    std::string Video;
    int MapIndex = 0;
    int MapOpenIndex = 0;
};

} // namespace guide
