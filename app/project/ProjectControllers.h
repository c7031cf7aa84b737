#pragma once

namespace guide {

// Registers the shell's controller types that scene files name ("History").
void RegisterProjectControllers();

} // namespace guide
