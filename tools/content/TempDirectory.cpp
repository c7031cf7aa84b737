/*
 * Makes a uniquely named directory and deletes it with its owner.
 */
#include "tools/content/TempDirectory.h"

#include "platform/core/Failure.h"

#include <cstdlib>
#include <string>

namespace guide {

TempDirectory::TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "guide-content-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in pattern itself.
    if (!mkdtemp(pattern.data())) {
        throw platform::Failure("cannot make a temporary directory");
    }
    path_ = pattern;
}

TempDirectory::~TempDirectory() {
    // With an error code, a failed removal does not throw from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace guide
