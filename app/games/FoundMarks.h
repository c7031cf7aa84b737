#pragma once

#include <string>

namespace platform {
class Preferences;
}

namespace guide {

// The finds of a search game, kept in the preferences store under Prefix + index (decimal, from
// 0) as 1 (found) or 0 (not found, as is a missing key), so they survive leaving the game and
// closing the application.
class FoundMarks {
public:
    FoundMarks(platform::Preferences& prefs, std::string prefix, int count);

    int Count() const { return count_; }
    std::string Key(int index) const { return prefix_ + std::to_string(index); }

    // Whether mark index is set. A missing key reads as 0 (a tally with no key at all is logged
    // once); a stored value other than 0 or 1 is read as the nearer of them (a text as 0), logged
    // and written back as read.
    bool Found(int index);
    // Sets mark index (in memory; Save writes the store).
    void Set(int index, bool found);
    int CountFound();
    bool AllFound() { return CountFound() == count_; }
    // Sets every mark to 0.
    void Clear();
    // Writes the store to disk; false (logged by the store) when it cannot.
    bool Save();

private:
    void ReportIfNothingStored();

    platform::Preferences& prefs_;
    std::string prefix_;
    int count_;
    bool checkedStore_ = false;
};

} // namespace guide
