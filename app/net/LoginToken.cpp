/*
 * Builds the header value afresh on each call, so nothing is cached.
 */
#include "app/net/LoginToken.h"

#include "platform/core/Hash.h"

namespace guide {

std::string LoginToken(const ProjectData& project) {
    return "Basic " + platform::Base64Encode(project.ApiUser + ":" + project.ApiPass);
}

} // namespace guide
