/*
 * Builds row labels such as "POIs Id 7 (en)".
 */
#include "tools/content/ContentRows.h"

namespace guide {

std::string RowName(const std::string& table, int id, const std::string& lang) {
    return table + " Id " + std::to_string(id) + " (" + lang + ")";
}

} // namespace guide
