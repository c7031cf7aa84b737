#pragma once

#include "tests/support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// A guide-server started for one test on a free loopback port, with fault injection on,
// serving a temporary root that the test fills. Stopped and removed with the object.
class GuideServerProcess {
public:
    GuideServerProcess();
    ~GuideServerProcess();
    GuideServerProcess(const GuideServerProcess&) = delete;
    GuideServerProcess& operator=(const GuideServerProcess&) = delete;

    // Accounts and content (the server sees accounts added while it runs too).
    void AddUser(const std::string& user, const std::string& project, const std::string& password,
                 bool publisher = false);
    // Writes an archive of the given entries ("dir/" for directories) into a version of a project.
    std::filesystem::path AddArchive(const std::string& project, int version, const std::string& name,
                                     const std::vector<std::pair<std::string, std::string>>& entries);
    std::filesystem::path AddRawFile(const std::string& project, int version, const std::string& name,
                                     const std::string& bytes);

    // With the access log on, the server's standard error goes to the file AccessLog().
    // Extra options (limits, deadlines) follow the usual ones.
    void Start(bool accessLog = false, const std::vector<std::string>& options = {});
    std::filesystem::path AccessLog() const { return root_.Path() / "access.log"; }
    void Stop();
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int Port() const { return port_; }
    const std::filesystem::path& Root() const { return root_.Path(); }

    // Control endpoints, answered synchronously (on a web request service of their own).
    void AddFault(const std::string& json);
    std::string Get(const std::string& path);
    // Requests the server received, as JSON objects with method, target, status, fault.
    std::vector<std::string> ReceivedTargets();
    int StoredUploads();

    struct Answer {
        long Status = 0;
        std::string Body;
    };
    // A plain blocking request, the path sent exactly as given.
    Answer Send(const std::string& method, const std::string& path, const std::string& body = "",
                const std::vector<std::string>& headers = {});

    static std::filesystem::path Program();

private:
    std::string Request(const std::string& method, const std::string& path, const std::string& body);

    TempDir root_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// Random bytes that do not compress, for archives of a given size.
std::string RandomBytes(std::size_t size, std::uint32_t seed);

} // namespace testing_support
