/*
 * Sends log lines to standard error and to the registered sinks. One shared state, guarded by one
 * mutex, holds the sinks and console settings; each registration lives as long as its handle.
 * LogCapture is built on this, registering a sink that appends to a vector its query methods
 * search.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace platform {

namespace {

struct LogState {
    // Recursive, so a sink that itself logs on the same thread does not deadlock.
    std::recursive_mutex mutex;
    std::map<int, Log::Sink> sinks;
    // Ids start at 1 because 0 marks a handle that owns no registration.
    int nextId = 1;
    bool console = true;
    LogLevel consoleMinimum = LogLevel::Info;
};

LogState& State() {
    // Created on first use, so logging already works while other static objects are being
    // initialised.
    static LogState state;
    return state;
}

} // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    LogLine line{level, std::string(text)};
    auto& state = State();
    // Sinks run under the lock so that lines from worker threads reach them one at a time.
    std::lock_guard lock(state.mutex);
    // The minimum level filters the console only; sinks receive lines of every level.
    if (state.console && level >= state.consoleMinimum) {
        std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), line.Text.c_str());
    }
    // The map is ordered by id, so sinks run in the order they were added.
    for (auto& [id, sink] : state.sinks) {
        sink(line);
    }
}

Log::SinkHandle Log::AddSink(Sink sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    int id = state.nextId++;
    state.sinks.emplace(id, std::move(sink));
    return SinkHandle(id);
}

void Log::SetConsoleEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().console = enabled;
}

void Log::SetConsoleMinimum(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().consoleMinimum = level;
}

// Clearing the source's id keeps its destructor from removing the sink that now belongs to this
// handle.
Log::SinkHandle::SinkHandle(SinkHandle&& other) noexcept : id_(other.id_) { other.id_ = 0; }

Log::SinkHandle& Log::SinkHandle::operator=(SinkHandle&& other) noexcept {
    if (this != &other) {
        this->~SinkHandle();
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

Log::SinkHandle::~SinkHandle() {
    if (id_ != 0) {
        // Sinks run under this same lock, so once the erase is done no other thread can still be
        // inside this one.
        std::lock_guard lock(State().mutex);
        State().sinks.erase(id_);
        id_ = 0;
    }
}

LogCapture::LogCapture() : lines_(std::make_shared<std::vector<LogLine>>()) {
    auto lines = lines_;
    // The sink captures the shared vector and not this, so it keeps writing to the right lines
    // even if the capture object is moved.
    handle_ = Log::AddSink([lines](const LogLine& line) { lines->push_back(line); });
}

bool LogCapture::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (auto& line : *lines_) {
        // Level and fragment must match in the same line.
        if (line.Level == level && line.Text.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

size_t LogCapture::Count(std::string_view fragment) const {
    size_t n = 0;
    for (auto& line : *lines_) {
        // Counts matching lines, so a fragment that occurs twice in one line counts once.
        if (line.Text.find(fragment) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

std::string LogCapture::All() const {
    std::string all;
    for (auto& line : *lines_) {
        all += LogLevelName(line.Level);
        all += ": ";
        all += line.Text;
        all += '\n';
    }
    return all;
}

} // namespace platform
