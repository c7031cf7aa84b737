#pragma once

#include "app/data/ElementLink.h"

#include <memory>
#include <string>
#include <vector>

namespace guide {

// The content of a group or category row, without its UI link.
struct CategoryFields {
    int Id = 0;
    std::string Name;
    std::string Alt;
    int Group = 0;
    std::string Image;
    std::string Map1;
    std::string Map1Text;
    std::string Map2;
    std::string Map2Text;
    std::string Map3;
    std::string Map3Text;
    std::string Language;

    // Id, Name, Alt, Group, Image, Map1 .. Map3Text, Language joined by ", " (for logging).
    std::string ToString() const;
};

// A group or category as the views use it. Object is the element that shows it.
struct CategoryDataRow : CategoryFields {
    ElementLink Object;
};

// Rows are shared so that views may keep the row they show.
using CategoryList = std::vector<std::shared_ptr<CategoryDataRow>>;

} // namespace guide
