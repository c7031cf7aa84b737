#pragma once

namespace guide::RecordModule {

// The kinds of item that marks and statistics rows refer to, stored in their Module column.
inline constexpr const char* POI = "POI";
inline constexpr const char* CATEGORY = "CATEGORY";

} // namespace guide::RecordModule
