/*
 * Works out the board and cell geometry from the row and column counts; BoardSize and CellSize
 * answer a zero size for counts below 1 instead of dividing by them.
 */
#include "app/games/PuzzleBoard.h"

namespace guide {

platform::Vec2 PuzzleBoard::BoardSize(platform::Vec2 pieceSize, platform::Vec2 available) const {
    if (pieceSize.X <= 0 || pieceSize.Y <= 0 || RowCount <= 0 || ColCount <= 0) {
        return {};
    }
    float width = (pieceSize.X * float(ColCount)) / (pieceSize.Y * float(RowCount)) * available.Y;
    float height = available.Y;
    if (width > available.X) {
        float excess = width - available.X;
        width -= excess;
        height -= excess;
    }
    return {width, height};
}

platform::Vec2 PuzzleBoard::CellSize(platform::Vec2 boardSize) const {
    if (RowCount <= 0 || ColCount <= 0) {
        return {};
    }
    return {boardSize.X / float(ColCount), boardSize.Y / float(RowCount)};
}

// On a 2 × 2 board of 200 × 100 a cell is 100 × 50, so piece 3 gets x = 100 - 100 = 0 and y = -50.
platform::Vec2 PuzzleBoard::CellPosition(int piece, platform::Vec2 boardSize) const {
    platform::Vec2 cell = CellSize(boardSize);
    return {cell.X * float(Column(piece)) - boardSize.X / 2, -cell.Y * float(Row(piece))};
}

} // namespace guide
