#pragma once

#include <string>

namespace guide {

struct ProjectData;

// The file a picture source of a description names, AppSettings::Path(source, project). Throws
// platform::Failure when reading it could touch anything but a file below the project's data
// folder: no project, an empty source, an absolute source ("/…", "\…", "C:…", "file:…"), or one
// that climbs out with ".." (either separator), also after URLFixer's mapping of server
// addresses to the local "Images" folder.
std::string ProjectPicturePath(const std::string& source, const ProjectData* project);

// Whether the picture loader, given path, reads a file below the project's data folder.
bool IsInProjectFolder(const std::string& path, const ProjectData& project);

} // namespace guide
