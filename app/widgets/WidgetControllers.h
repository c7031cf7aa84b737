#pragma once

namespace guide {

// Registers the widget controllers that UI files may attach: "AnimHelper", "Toaster",
// "LoadingDots" and "UiGalleryController". Call once at start-up, before files that name them are loaded.
void RegisterWidgetControllers();

} // namespace guide
