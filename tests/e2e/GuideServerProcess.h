#pragma once

#include "tests/e2e/TestPostgres.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// Where a server keeps statistics (and, with PostgreSQL, accounts).
enum class Store { Sqlite, Postgres };
std::string StoreName(Store store);
inline void PrintTo(Store store, std::ostream* out) {
    *out << StoreName(store);
}

// A guide-server started for one test on a free loopback port, with fault injection on,
// serving a temporary root that the test fills. Stopped and removed with the object.
// With Store::Postgres it has a database of its own on the test cluster, or shares another's.
class GuideServerProcess {
public:
    struct SharingWith {
        GuideServerProcess& First;
    };

    explicit GuideServerProcess(Store store = Store::Sqlite);
    // A second server on the first one's PostgreSQL database and archive folder.
    explicit GuideServerProcess(SharingWith shared);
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
    // Ends the process at once, as a crash would.
    void Kill();
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int Port() const { return port_; }
    const std::filesystem::path& Root() const { return root_.Path(); }

    // Control endpoints, answered synchronously (on a web request service of their own).
    void AddFault(const std::string& json);
    std::string Get(const std::string& path);
    // Requests the server received, as JSON objects with method, target, status, fault.
    std::vector<std::string> ReceivedTargets();
    int StoredUploads();
    // What the server keeps of its accounts: the users file, or the rows of the accounts table.
    std::string StoredAccounts() const;
    Store GetStore() const { return store_; }
    // The --database address given to the server; empty for the default SQLite file.
    std::string Database() const;

    struct Answer {
        long Status = 0;
        std::string Body;
    };
    // A plain blocking request, the path sent exactly as given.
    Answer Send(const std::string& method, const std::string& path, const std::string& body = "",
                const std::vector<std::string>& headers = {});

    static std::filesystem::path Program();

    // guide-server run to its end with the arguments and standard input, optionally under a
    // file-size limit; exit code -1 when it did not end by itself within ten seconds.
    struct ProgramRun {
        int ExitCode = -1;
        std::string Out, Err;
        std::string All() const { return Out + Err; }
    };
    static ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& input = "",
                                 rlim_t fileSizeLimit = RLIM_INFINITY);

private:
    std::string Request(const std::string& method, const std::string& path, const std::string& body);

    const std::string& PostgresUrl();

    Store store_;
    std::shared_ptr<TestPostgres> postgres_;
    TempDir root_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// Random bytes that do not compress, for archives of a given size.
std::string RandomBytes(std::size_t size, std::uint32_t seed);

} // namespace testing_support
