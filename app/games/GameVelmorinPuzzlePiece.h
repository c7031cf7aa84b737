#pragma once

#include "platform/ui/Component.h"

namespace guide {

// The record on every board cell and tray piece of the tile puzzles (and on the book puzzle's
// label slides): which piece it is and where it sits in the tray.
class GameVelmorinPuzzlePiece : public platform::Component {
public:
    bool locked = false; // the cell is filled
    int index = 0;       // the piece number, row by row from 0 (the label's list position)
    int sliderIndex = 0; // the piece's position in the tray
};

} // namespace guide
