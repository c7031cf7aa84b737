#pragma once

// Media files for tests, made on the spot with the real tools (ffmpeg, qrencode, zint).

#include "platform/core/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

// Runs a program found on PATH with the arguments (no shell), its standard input read from
// stdinFile when one is given; output is discarded. Throws when it does not exit with 0.
inline void RunTool(const std::vector<std::string>& argv, const std::filesystem::path& stdinFile = {}) {
    std::vector<char*> args = platform::ArgumentPointers(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdinFile.empty() ? "/dev/null" : stdinFile.c_str(),
                                     O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error(argv[0] + " could not be started (install it with scripts/install-deps.sh)");
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string line;
        for (const auto& arg : argv) {
            line += arg + " ";
        }
        throw std::runtime_error("failed: " + line);
    }
}

inline bool ToolExists(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir =
            dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && ::access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0) {
            return true;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}

// A stereo 440 Hz tone of the given length as MP3 (libmp3lame).
inline void MakeTone(const std::filesystem::path& mp3, double seconds) {
    RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
             "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds), "-ac", "2",
             "-codec:a", "libmp3lame", "-b:a", "64k", mp3.string()});
}

// A test-pattern video with a tone: H.264 and AAC in MP4 unless the file name says otherwise.
inline void MakeClip(const std::filesystem::path& file, int width, int height, double seconds, int fps = 30) {
    const std::string duration = std::to_string(seconds);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string pattern =
        "testsrc=size=" + size + ":rate=" + std::to_string(fps) + ":duration=" + duration;
    const std::string tone = "sine=frequency=300:duration=" + duration;
    RunTool({"ffmpeg",   "-v",      "error", "-y",  "-f",        "lavfi",      "-i",      pattern,
             "-f",       "lavfi",   "-i",    tone,  "-c:v",      "libx264",    "-preset", "ultrafast",
             "-pix_fmt", "yuv420p", "-c:a",  "aac", "-shortest", file.string()});
}

// A QR code PNG of exactly these bytes (qrencode, 8-bit mode), each module scale pixels.
inline void MakeQr(const std::filesystem::path& png, const std::string& bytes, int scale = 6) {
    const auto input = std::filesystem::path(png).replace_extension(".txt");
    std::ofstream(input, std::ios::binary) << bytes;
    RunTool({"qrencode", "-8", "-s", std::to_string(scale), "-m", "4", "-o", png.string()}, input);
}

// A Code 128 barcode PNG (zint).
inline void MakeCode128(const std::filesystem::path& png, const std::string& text) {
    RunTool({"zint", "-b", "20", "--scale=2", "-o", png.string(), "-d", text});
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace testing_support
