#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A directory of this fuzzing process for the files its inputs are written to, memory-backed
// where there is such a place (the targets write a file for every run); removed at exit.
inline std::filesystem::path ScratchDirectory(const std::string& name) {
    struct Scratch {
        std::filesystem::path Dir;
        ~Scratch() {
            std::error_code ec;
            std::filesystem::remove_all(Dir, ec);
        }
    };
    std::error_code ec;
    static Scratch scratch{(std::filesystem::is_directory("/dev/shm", ec)
                                ? std::filesystem::path("/dev/shm")
                                : std::filesystem::temp_directory_path()) /
                           (name + "-" + std::to_string(getpid()))};
    std::filesystem::create_directories(scratch.Dir);
    return scratch.Dir;
}

// Replaces the file with the input's bytes.
inline void WriteInput(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
