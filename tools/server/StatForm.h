#pragma once

#include "tools/server/StatStore.h"

#include <string>
#include <string_view>

namespace guide::server {

// Stores a statistics upload form ("s": lines joined by "|", "d": the device marker) as it reads
// it: "s" is decoded and stored line by line straight from the body, never copied whole. A form
// with a malformed escape, without both fields, or with one malformed line stores nothing.
struct StatFormResult {
    bool Stored = false;
    std::string Refusal; // the answer text when not stored
};

StatFormResult StoreStatForm(std::string_view body, const std::string& user, const std::string& project,
                             StatStore& store);

} // namespace guide::server
