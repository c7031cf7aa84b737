/*
 * Keeps texts in insertion order in entries_, while index_ maps each key to its position there.
 * Nothing is ever erased or reordered, so a stored position stays valid.
 */
#include "app/shell/TranslationTable.h"

#include <algorithm>

namespace guide {

void TranslationTable::Set(std::string key, std::string text) {
    if (auto it = index_.find(key); it != index_.end()) {
        entries_[it->second].second = std::move(text);
        return;
    }
    // The index comes first: the size before the append is the new position, and key must be
    // copied before it is moved from.
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(text));
}

const std::string* TranslationTable::Find(std::string_view key) const {
    auto it = index_.find(key);
    // The pointer leads into entries_, so a later Set that adds a key may invalidate it.
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

bool TranslationTable::HasText(std::string_view text) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.second == text; });
}

} // namespace guide
