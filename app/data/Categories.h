#pragma once

#include <string>

namespace guide {

// One row of the content table "Categories".
struct Categories {
    int Id = 0;
    std::string Name;
    std::string Alt;
    int GroupId = 0;
    std::string Image;
    std::string Map1;
    std::string Map1Text;
    std::string Map2;
    std::string Map2Text;
    std::string Map3;
    std::string Map3Text;
    std::string Language;
};

} // namespace guide
