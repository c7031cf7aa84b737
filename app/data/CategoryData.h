#pragma once

#include "app/data/CategoryDataRow.h"

namespace guide {

// A copy of a group or category row held by the element that shows it.
struct CategoryData : CategoryFields {
    ElementLink Object;

    // Copies every field of the other row except its UI link.
    void Set(const CategoryFields& other) { static_cast<CategoryFields&>(*this) = other; }
};

} // namespace guide
