/*
 * Loads a file on a detached thread while the caller waits with a time limit and takes what has
 * arrived. The two sides meet in a shared State, and each holds a reference, so it lives until
 * both have let go. The worker publishes bytes by raising Filled and ends on Done, on Failed or on
 * seeing Stopped. Taking the bytes, destroying the object or assigning over it sets Stopped, and
 * none of these waits for the worker.
 */
#include "platform/storage/AssetFile.h"

#include "platform/core/Platform.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

// Shared with the worker thread, which may outlive the AssetFile when a read hangs. The worker
// reads straight into Bytes beyond Filled without the lock; Filled, the flags and any resize of
// Bytes change under the lock only, so the prefix [0, Filled) can be copied out at any time.
struct AssetFile::State {
    mutable std::mutex Mutex;
    std::condition_variable Ended;
    std::vector<std::uint8_t> Bytes;
    std::size_t Filled = 0;
    bool Done = false;
    bool Failed = false;
    bool Stopped = false;
    std::string ErrorText;

    // The flag and its text change under one lock, so a caller that sees Failed also finds the
    // reason.
    void Fail(std::string text) {
        std::lock_guard lock(Mutex);
        Failed = true;
        ErrorText = std::move(text);
        Ended.notify_all();
    }
};

namespace {

constexpr std::size_t ChunkSize = 8 << 20;

} // namespace

void AssetFile::ReadWorker(std::filesystem::path file, std::shared_ptr<State> state) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        state->Fail("Cannot open " + file.string() + ": " + std::strerror(errno));
        return;
    }
    struct stat info {};
    bool known = ::fstat(fd, &info) == 0;
    if (known && S_ISDIR(info.st_mode)) {
        ::close(fd);
        state->Fail("Cannot read " + file.string() + ": it is a directory");
        return;
    }
    // Anything but a regular file counts as size 0, so its buffer starts at 64 KiB and grows by
    // doubling.
    std::size_t expected = known && S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0;
    std::uint8_t* free = nullptr;
    std::size_t room = 0;
    {
        std::lock_guard lock(state->Mutex);
        // One byte beyond the expected size lets the end of the file show without a resize.
        state->Bytes.resize(std::max<std::size_t>(expected + 1, 64 * 1024));
        free = state->Bytes.data();
        room = state->Bytes.size();
    }
    while (true) {
        // Runs unlocked so that a slow read does not block callers. room must stay above zero: a
        // read of zero bytes returns 0, which would pass for the end of the file.
        ssize_t got = ::read(fd, free, std::min(room, ChunkSize));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // Saved first because close may overwrite errno.
            int code = errno;
            ::close(fd);
            state->Fail("Cannot read " + file.string() + ": " + std::strerror(code));
            return;
        }
        std::lock_guard lock(state->Mutex);
        // Tested before Filled or Bytes change, so bytes that arrive after a stop are dropped.
        if (state->Stopped) {
            break;
        }
        if (got == 0) {
            state->Bytes.resize(state->Filled);
            state->Done = true;
            state->Ended.notify_all();
            break;
        }
        state->Filled += static_cast<std::size_t>(got);
        // A 100,000-byte file gets a buffer of 100,001, so one byte stays free and no doubling
        // happens. After a resize the storage may have moved, which is why free is computed anew.
        if (state->Filled == state->Bytes.size()) {
            state->Bytes.resize(state->Bytes.size() * 2);
        }
        free = state->Bytes.data() + state->Filled;
        room = state->Bytes.size() - state->Filled;
    }
    ::close(fd);
}

AssetFile AssetFile::Read(const std::string& relativePath) {
    return AssetFile(Platform::Current().GetPaths().AssetsDir / relativePath);
}

AssetFile::AssetFile(std::filesystem::path file) : file_(std::move(file)), state_(std::make_shared<State>()) {
    std::thread(ReadWorker, file_, state_).detach();
}

AssetFile::~AssetFile() {
    // Null after a move, when there is no read left to stop.
    if (state_) {
        std::lock_guard lock(state_->Mutex);
        state_->Stopped = true;
    }
}

AssetFile::AssetFile(AssetFile&&) noexcept = default;
AssetFile& AssetFile::operator=(AssetFile&& other) noexcept {
    if (this != &other) {
        if (state_) {
            std::lock_guard lock(state_->Mutex);
            state_->Stopped = true;
        }
        file_ = std::move(other.file_);
        state_ = std::move(other.state_);
    }
    return *this;
}

bool AssetFile::WaitFor(std::chrono::steady_clock::duration limit) {
    std::unique_lock lock(state_->Mutex);
    // The condition is tested before sleeping and after each wake-up, so a read that ended earlier
    // returns at once.
    return state_->Ended.wait_for(lock, limit, [&] { return state_->Done || state_->Failed; });
}

bool AssetFile::IsDone() const {
    std::lock_guard lock(state_->Mutex);
    return state_->Done;
}

bool AssetFile::HasError() const {
    std::lock_guard lock(state_->Mutex);
    return state_->Failed;
}

std::string AssetFile::Error() const {
    std::lock_guard lock(state_->Mutex);
    return state_->ErrorText;
}

std::size_t AssetFile::BytesRead() const {
    std::lock_guard lock(state_->Mutex);
    return state_->Filled;
}

std::vector<std::uint8_t> AssetFile::TakeBytes() {
    std::lock_guard lock(state_->Mutex);
    state_->Stopped = true;
    if (state_->Done) {
        // Done is set after the worker's last access to Bytes, so the buffer can be given away
        // without a copy.
        return std::move(state_->Bytes);
    }
    // A read still running may write beyond Filled until it sees Stopped: copy, do not move.
    return std::vector<std::uint8_t>(state_->Bytes.begin(), state_->Bytes.begin() + state_->Filled);
}

} // namespace platform
