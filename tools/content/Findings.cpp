#include "tools/content/Findings.h"

namespace guide {

void Findings::Error(std::string text) {
    items_.push_back({FindingLevel::Error, std::move(text)});
    ++errors_;
}

void Findings::Warning(std::string text) {
    items_.push_back({FindingLevel::Warning, std::move(text)});
}

void Findings::Append(const Findings& other) {
    items_.insert(items_.end(), other.items_.begin(), other.items_.end());
    errors_ += other.errors_;
}

void Findings::Print(std::ostream& out) const {
    for (const Finding& item : items_) {
        out << (item.Level == FindingLevel::Error ? "error: " : "warning: ") << item.Text << '\n';
    }
}

} // namespace guide
