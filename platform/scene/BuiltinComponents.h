#pragma once

namespace platform {

// Registers the UI platform's own components (Image, Text, Button, ...) with ComponentTypes.
// ComponentTypes calls it before its first look-up.
void RegisterBuiltinComponents();

} // namespace platform
