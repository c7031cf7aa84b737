/*
 * Finds settings and declarations by name with linear scans, and runs a table's checks in the
 * order they were added, stopping at the first problem.
 */
#include "platform/ui/PropertyList.h"

namespace platform {

const PropertySetting* PropertyValues::Find(std::string_view name) const {
    for (const auto& setting : settings_) {
        if (setting.Property->Name() == name) {
            return &setting;
        }
    }
    return nullptr;
}

// Add accepts a repeated name, and the earlier declaration then wins here.
const PropertyDeclaration* PropertyTable::Find(std::string_view name) const {
    for (const auto& property : properties_) {
        if (property->Name() == name) {
            return property.get();
        }
    }
    return nullptr;
}

std::string PropertyTable::Check(const std::vector<PropertySetting>& settings) const {
    const PropertyValues values(settings);
    for (const auto& check : checks_) {
        if (std::string problem = check(values); !problem.empty()) {
            return problem;
        }
    }
    return {};
}

void ThrowBadChoice(const std::vector<std::string>& names) {
    std::string list;
    for (const auto& name : names) {
        // The empty list marks the first name, so Simple and Filled give "Simple", "Filled" with
        // no leading comma.
        list += (list.empty() ? "\"" : ", \"") + name + "\"";
    }
    throw PropertyError("must be one of " + list);
}

} // namespace platform
