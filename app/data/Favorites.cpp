/*
 * Prints a favourite through the text form that mark rows share.
 */
#include "app/data/Favorites.h"

namespace guide {

std::string Favorites::ToString() const {
    return TextForm("Favorites");
}

} // namespace guide
