/*
 * Declares the built-in editions: each constructor fills the settings record it inherits, and none
 * adds members.
 */
#pragma once

#include "app/settings/AppSettingsBase.h"

namespace guide {

class Velmorin : public AppSettingsBase {
public:
    Velmorin();
};

class OstrevanAbbey : public AppSettingsBase {
public:
    OstrevanAbbey();
};

class OstrevanJubilee : public AppSettingsBase {
public:
    OstrevanJubilee();
};

} // namespace guide
