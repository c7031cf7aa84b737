/*
 * Keeps a game's finds as one preferences key per index and repairs odd values as they are read.
 * Reading can therefore write: Found stores the corrected value, and CountFound and AllFound go
 * through it. Changes reach the disk through Save, which the other methods do not call.
 */
#include "app/games/FoundMarks.h"

#include "platform/core/Log.h"
#include "platform/core/Preferences.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace guide {

// The store is held by reference and must outlive this object. A negative count becomes 0, and
// AllFound is then true.
FoundMarks::FoundMarks(platform::Preferences& prefs, std::string prefix, int count)
    : prefs_(prefs), prefix_(std::move(prefix)), count_(std::max(count, 0)) {}

bool FoundMarks::Found(int index) {
    const std::string key = Key(index);
    if (!prefs_.HasKey(key)) {
        ReportIfNothingStored();
        return false;
    }
    // Passed as the default, this marks a value that does not read as a whole number, which is
    // then tried as a float.
    constexpr std::int64_t notWhole = std::numeric_limits<std::int64_t>::min();
    std::int64_t whole = prefs_.GetInt64(key, notWhole);
    if (whole == 0 || whole == 1) {
        return whole == 1;
    }
    // The nearer of 0 and 1; a text counts as nothing found.
    double number = whole != notWhole ? double(whole) : prefs_.GetFloat(key, std::nan(""));
    // Rounding comes before clamping: 0.6 becomes 1, 5 becomes 1 and -3 becomes 0.
    int sound = std::isnan(number) ? 0 : int(std::clamp(std::round(number), 0.0, 1.0));
    std::string stored = whole != notWhole     ? std::to_string(whole)
                         : !std::isnan(number) ? std::to_string(number)
                                               : "\"" + prefs_.GetString(key) + "\"";
    platform::Log::Warning("FoundMarks: \"" + key + "\" holds " + stored + ", read as " +
                           std::to_string(sound));
    // Writing the corrected value back means the next read returns early and logs no second
    // warning.
    prefs_.SetInt(key, sound);
    return sound == 1;
}

void FoundMarks::ReportIfNothingStored() {
    // The flag is set on the first call whatever the scan finds, so the keys are scanned at most
    // once per object.
    if (std::exchange(checkedStore_, true)) {
        return;
    }
    for (int i = 0; i < count_; ++i) {
        if (prefs_.HasKey(Key(i))) {
            return;
        }
    }
    platform::Log::Info("FoundMarks: no stored tally under \"" + prefix_ + "\", nothing found so far");
}

void FoundMarks::Set(int index, bool found) {
    prefs_.SetInt(Key(index), found ? 1 : 0);
}

int FoundMarks::CountFound() {
    int found = 0;
    for (int i = 0; i < count_; ++i) {
        found += Found(i) ? 1 : 0;
    }
    return found;
}

void FoundMarks::Clear() {
    for (int i = 0; i < count_; ++i) {
        Set(i, false);
    }
}

bool FoundMarks::Save() {
    return prefs_.Save();
}

} // namespace guide
