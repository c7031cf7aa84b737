/*
 * Prints a visited mark through the text form that mark rows share.
 */
#include "app/data/Watched.h"

namespace guide {

std::string Watched::ToString() const {
    return TextForm("Watched");
}

} // namespace guide
