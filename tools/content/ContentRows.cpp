#include "tools/content/ContentRows.h"

namespace guide {

std::string RowName(const std::string& table, int id, const std::string& lang) {
    return table + " Id " + std::to_string(id) + " (" + lang + ")";
}

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace guide
