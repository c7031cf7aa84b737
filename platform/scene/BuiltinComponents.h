#pragma once

#include "platform/scene/ComponentTypes.h"

#include <map>
#include <string>

namespace platform {

// Readers for the UI platform's own components (Image, Text, Button, ...).
void AddBuiltinComponentReaders(std::map<std::string, ComponentReader, std::less<>>& readers);

} // namespace platform
