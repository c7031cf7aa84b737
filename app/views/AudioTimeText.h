#pragma once

#include <string>

namespace guide {

// A clip time as the audio window shows it: rounded to the nearest second (halves to the even
// second), "MM:SS" with the minutes taken modulo an hour, since the window has no room for hours.
std::string FormatAudioTime(double seconds);

// A POI's code as the time line shows it: a one-character number gets a leading "0" (7 becomes
// "07", as on the labels in the exhibition); any other code is shown unchanged.
std::string AudioCodeLabel(const std::string& codename);

} // namespace guide
