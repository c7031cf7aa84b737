#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace guide {

struct PublishOptions {
    std::filesystem::path Input; // a source folder (built first) or a content archive
    std::string Server;          // "http://host:port"
    std::string AppId;           // the edition whose devices are to get it
    std::string User;            // the publisher account
    bool DryRun = false;
};

// Validates (and, for a source folder, builds) the content, asks the server for the project's
// latest version and publishes the archive as the next version above both that and the edition's
// packaged version, saying which version devices will get. The password comes from the
// environment variable GUIDE_PUBLISH_PASSWORD, else from the first line of `passwordIn`.
// Exit code 0, or 1 when nothing was published (findings with errors, a refusal, no server).
int RunPublish(const PublishOptions& options, std::istream& passwordIn, std::ostream& out);

} // namespace guide
