#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The system's web browser, for links that leave the application. Only http:// and https://
// addresses are opened; anything else (file:, javascript:, a bare path, blanks or control
// characters) is refused and logged. Main thread only.
class SystemBrowser {
public:
    virtual ~SystemBrowser() = default;

    // Hands the address to the browser; false (logged) when it is refused or cannot be handed over.
    // Nothing waits for the browser.
    bool Open(const std::string& url);

    // Whether the address is one the browser is given: http or https (any letter case), a host, and
    // no blank or control character.
    static bool IsWebAddress(std::string_view url);

protected:
    virtual bool Launch(const std::string& url) = 0;
};

// The desktop's browser: runs the opener program ("xdg-open") with the address as its one
// argument, an argument vector and never a shell command line, so nothing in the address is
// interpreted. The opener's standard input and output are /dev/null; it is reaped when done.
class DesktopBrowser : public SystemBrowser {
public:
    explicit DesktopBrowser(std::string program = "xdg-open");
    ~DesktopBrowser() override;

protected:
    bool Launch(const std::string& url) override;

private:
    void Reap();

    std::string program_;
    std::vector<int> running_;
};

// For tests and headless runs: records what would have been opened.
class SimBrowser : public SystemBrowser {
public:
    std::vector<std::string> Opened;

protected:
    bool Launch(const std::string& url) override {
        Opened.push_back(url);
        return true;
    }
};

} // namespace platform
