/*
 * Formats a mark row as one line; the caller supplies the record name, and Date is printed before
 * Text.
 */
#include "app/data/MarkFields.h"

namespace guide {

std::string MarkFields::TextForm(const char* record) const {
    return std::string("[") + record + ": Id=" + std::to_string(Id) + ", Module=" + Module +
           ", TargetId=" + std::to_string(TargetId) + ", Date=" + Date + ", Text=" + Text + "]";
}

} // namespace guide
