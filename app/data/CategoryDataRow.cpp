/*
 * Joins the fields in declaration order into one line; empty fields keep their separators, so
 * positions stay fixed.
 */
#include "app/data/CategoryDataRow.h"

namespace guide {

std::string CategoryFields::ToString() const {
    return std::to_string(Id) + ", " + Name + ", " + Alt + ", " + std::to_string(Group) + ", " + Image +
           ", " + Map1 + ", " + Map1Text + ", " + Map2 + ", " + Map2Text + ", " + Map3 + ", " + Map3Text +
           ", " + Language;
}

} // namespace guide
