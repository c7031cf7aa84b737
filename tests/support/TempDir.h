/*
 * Gives each object its own randomly named folder under the system's temporary directory, from
 * construction to destruction.
 */
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace testing_support {

// A directory removed with everything in it when the object goes.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("guide-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // Errors land in ec and are dropped, because an exception leaving a destructor would
        // terminate the program.
        std::filesystem::remove_all(path_, ec);
    }
    // A copy's destructor would delete the folder still in use by the other; this also rules out
    // moves.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace testing_support
