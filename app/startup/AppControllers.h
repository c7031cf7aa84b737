#pragma once

namespace guide {

// Registers every controller type the guide's templates and scenes name, and hands the
// content slider the image loader's address rule. Call once at start, before any scene loads.
void RegisterAppControllers();

} // namespace guide
