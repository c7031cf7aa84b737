#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Reads a file of the packaged assets on a worker thread, so that the caller can wait for it
// with a limit of real time and take whatever has arrived when the limit passes.
class AssetFile {
public:
    // Starts reading the platform's assets directory joined with relativePath.
    static AssetFile Read(const std::string& relativePath);
    // Starts reading a file at a full path.
    explicit AssetFile(std::filesystem::path file);
    ~AssetFile();
    AssetFile(AssetFile&&) noexcept;
    AssetFile& operator=(AssetFile&&) noexcept;

    // Blocks until the read has completed or failed (true), or the limit has passed (false).
    bool WaitFor(std::chrono::steady_clock::duration limit);

    bool IsDone() const;   // read completely
    bool HasError() const; // the read failed; Error() says why
    std::string Error() const;
    std::size_t BytesRead() const; // so far

    // The bytes that have arrived; a read still running stops.
    std::vector<std::uint8_t> TakeBytes();

    const std::filesystem::path& File() const { return file_; }

private:
    struct State;
    static void ReadWorker(std::filesystem::path file, std::shared_ptr<State> state);

    std::filesystem::path file_;
    std::shared_ptr<State> state_;
};

} // namespace platform
