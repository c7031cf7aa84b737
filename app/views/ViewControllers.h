#pragma once

namespace guide {

// Registers the project scene's controllers and views with the fields its file sets.
void RegisterViewControllers();

} // namespace guide
