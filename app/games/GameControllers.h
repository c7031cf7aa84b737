#pragma once

namespace guide {

// Registers the controllers of the game scenes for scene files.
void RegisterGameControllers();

} // namespace guide
