#pragma once

#include "platform/ui/Vec2.h"

namespace guide {

// The tile puzzle's board: RowCount × ColCount cells, piece k at row k / ColCount, column
// k mod ColCount.
struct PuzzleBoard {
    int RowCount = 2;
    int ColCount = 2;

    // The board for pieces of pieceSize pixels in an area of available units: as high as the area
    // and as wide as the pieces' proportion makes it; when that is too wide, the excess is taken
    // off both sides.
    platform::Vec2 BoardSize(platform::Vec2 pieceSize, platform::Vec2 available) const;
    platform::Vec2 CellSize(platform::Vec2 boardSize) const;
    // A cell's top-left corner from the board's top centre (y up, so rows go down).
    platform::Vec2 CellPosition(int piece, platform::Vec2 boardSize) const;
    int PieceCount() const { return RowCount * ColCount; }
    int Row(int piece) const { return piece / ColCount; }
    int Column(int piece) const { return piece % ColCount; }
};

} // namespace guide
