#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogLine {
    LogLevel Level;
    std::string Text;
};

// Process-wide log. Lines go to every registered sink; with no sink registered
// beyond the console, they go to standard error.
class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Registration that ends when the returned handle is destroyed.
    class SinkHandle {
    public:
        SinkHandle() = default;
        SinkHandle(SinkHandle&&) noexcept;
        SinkHandle& operator=(SinkHandle&&) noexcept;
        SinkHandle(const SinkHandle&) = delete;
        SinkHandle& operator=(const SinkHandle&) = delete;
        ~SinkHandle();

    private:
        friend class Log;
        explicit SinkHandle(int id) : id_(id) {}
        int id_ = 0;
    };

    [[nodiscard]] static SinkHandle AddSink(Sink sink);

    // The console sink is on by default; tests and tools may turn it off.
    static void SetConsoleEnabled(bool enabled);
    static void SetConsoleMinimum(LogLevel level);
};

// Collects every line written while it lives; tests read it.
class LogCapture {
public:
    LogCapture();

    const std::vector<LogLine>& Lines() const { return *lines_; }
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;
    std::string All() const;
    void Clear() { lines_->clear(); }

private:
    std::shared_ptr<std::vector<LogLine>> lines_;
    Log::SinkHandle handle_;
};

} // namespace platform
