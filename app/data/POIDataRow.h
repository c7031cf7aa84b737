#pragma once

#include "app/data/ElementLink.h"

#include <memory>
#include <string>
#include <vector>

namespace guide {

struct POIDataRow;

// A level of the POI tree. The rows are shared: the tree holds the row objects of the flat
// list. A null list is the "no list" answer (for instance a POI without children).
using POIList = std::shared_ptr<std::vector<std::shared_ptr<POIDataRow>>>;

// The content of a POI row, without its UI links.
struct POIFields {
    int Id = 0;
    std::string Name;
    std::string Alt;
    int Category = 0;
    std::string Image;
    std::vector<std::string> MediaFiles;
    std::vector<std::string> MediaFilesTexts;
    std::string AudioGuideFile;
    float CoordX = 0;
    float CoordY = 0;
    std::string Description;
    std::string iBeacon;
    std::string Codename;
    std::string Number;
    std::string CategoryName;
    POIList Childrens;
    int AssignedIndex = 0;
    std::string Language;
    int Parent = 0;
    int Sequence = 0;
    int MapIndex = 0;
    int MapOpenIndex = 0;
    int GroupChilds = 0;
    std::string Action;
    std::string WebsiteLink;
    std::string WebsiteLinkText;
    std::string YoutubeLink;
    std::string Video;

    bool HasChildren() const { return Childrens && !Childrens->empty(); }
};

// A POI as the views use it: ListObject is its list entry, MapObject its map marker.
struct POIDataRow : POIFields {
    ElementLink ListObject;
    ElementLink MapObject;
};

// An empty level, for callers that build a list.
inline POIList MakePOIList() {
    return std::make_shared<std::vector<std::shared_ptr<POIDataRow>>>();
}

} // namespace guide
