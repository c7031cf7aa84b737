#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

// Where content sits inside a larger area.
enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// The names files use for the alignments ("UpperLeft", ...).
const std::vector<std::pair<std::string, Alignment>>& AlignmentNames();

// Column (0 left, 1 centre, 2 right) and row (0 upper, 1 middle, 2 lower) of an alignment.
inline int ColumnOf(Alignment a) {
    return static_cast<int>(a) % 3;
}
inline int RowOf(Alignment a) {
    return static_cast<int>(a) / 3;
}
inline Alignment AlignmentAt(int column, int row) {
    return static_cast<Alignment>(row * 3 + column);
}

} // namespace platform
