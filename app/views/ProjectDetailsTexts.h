#pragma once

#include <string>

namespace guide {

// The POI's number as the page's header shows it: the code name, with a "0" in front of a
// one-digit number, then a line with as many "_" as the number has characters.
std::string DetailsNumberText(const std::string& codename);

// The POI's position as the footer shows it: at least two digits ("01", "12", "104").
std::string DetailsPositionText(int index);

} // namespace guide
