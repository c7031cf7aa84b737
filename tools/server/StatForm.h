#pragma once

#include "tools/server/StatStore.h"

#include <functional>
#include <string>
#include <string_view>

namespace guide::server {

// Stores a statistics upload form ("s": lines joined by "|", "d": the device marker, optional "b":
// the device's batch id) as it reads it: "s" is decoded and stored line by line straight from the
// body, never copied whole. A form with a malformed escape, without both "s" and "d", with a
// malformed batch id or with one malformed line stores nothing. A batch stored before is answered
// as stored and not stored again. `beforeCommit` runs just before the upload's transaction commits.
struct StatFormResult {
    bool Stored = false;
    std::string Refusal; // the answer text when not stored
};

// The longest batch id; its characters are letters, digits, "-", "_" and ".".
constexpr std::size_t MaxBatchIdLength = 128;

StatFormResult StoreStatForm(std::string_view body, const std::string& user, const std::string& project,
                             StatStore& store, const std::function<void()>& beforeCommit = {});

} // namespace guide::server
