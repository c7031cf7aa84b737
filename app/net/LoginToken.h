#pragma once

#include "app/settings/ProjectData.h"

#include <string>

namespace guide {

// The "LoginToken" header of the content server's form requests: "Basic " + Base64 of the
// UTF-8 bytes of ApiUser, ":" and ApiPass. It carries the password: never log it.
std::string LoginToken(const ProjectData& project);

} // namespace guide
