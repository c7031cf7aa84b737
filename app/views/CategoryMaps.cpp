/*
 * Turns the three map fields of a category into two parallel lists, filled together so that an
 * index means the same map in both.
 */
#include "app/views/CategoryMaps.h"

#include "platform/core/TextHelpers.h"

namespace guide {

CategoryMaps CategoryMaps::Of(const CategoryFields& category) {
    CategoryMaps maps;
    if (platform::IsBlank(category.Map1)) {
        return maps;
    }
    const std::pair<const std::string*, const std::string*> levels[] = {
        {&category.Map1, &category.Map1Text},
        {&category.Map2, &category.Map2Text},
        {&category.Map3, &category.Map3Text},
    };
    for (const auto& [path, label] : levels) {
        if (platform::IsBlank(*path)) {
            // A blank level leaves no gap: with Map1 and Map3 set, Map3 lands at index 1.
            continue;
        }
        maps.Paths.push_back(platform::Trim(*path));
        maps.Labels.push_back(platform::IsBlank(*label) ? MissingLabel : platform::Trim(*label));
    }
    return maps;
}

std::string CategoryMaps::Label(size_t j) const {
    return j < Labels.size() ? Labels[j] : MissingLabel;
}

} // namespace guide
