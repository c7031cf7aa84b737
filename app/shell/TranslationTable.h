#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace guide {

// One language's texts by key. Iteration keeps the order in which the keys were added,
// because the translation check reports its findings in table order.
class TranslationTable {
public:
    using Entry = std::pair<std::string, std::string>;

    // Adds a key at the end, or replaces the text of a key already present in its place.
    void Set(std::string key, std::string text);

    // The text of a key, or null when the table lacks the key.
    const std::string* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // Whether any key has exactly this text.
    bool HasText(std::string_view text) const;

    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    const std::vector<Entry>& Entries() const { return entries_; }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    std::map<std::string, std::size_t, std::less<>> index_;
};

} // namespace guide
