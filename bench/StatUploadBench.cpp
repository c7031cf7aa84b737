// A statistics upload of about 60 MB (907,000 lines) to guide-server on loopback: the time until
// "OK" and the server's peak memory for it (VmHWM, reset before each upload), beside the sqlite3
// shell importing the same lines as CSV into the same table, in the same run.

#include "bench/GuideServerChild.h"
#include "platform/net/FormEncoding.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Both the upload body and lines.csv hold this many records. A record with a six-digit number is
// 45 characters, so with separators the text comes to about 41.6 MB before form encoding.
constexpr int Lines = 907000;
constexpr const char* Password = "0123456789abcdef0123456789abcdef";
// The ten columns stand in the order of the fields that Line writes. Creating the table before the
// import matters: .import takes the first CSV row as column names when the table does not exist,
// and as data when it does.
constexpr const char* Schema =
    "CREATE TABLE StatLines (Module TEXT NOT NULL, ViewedId INTEGER, Start INTEGER, \"End\" INTEGER,"
    " ViewTime INTEGER, QR INTEGER, Number INTEGER, Beacon INTEGER, ProjectId INTEGER, ProjectVersionCode "
    "INTEGER);";

// Line(5) gives "POI,5,1700000000,1700000060,60,0,2,0,1,4". No field holds a comma, a quote or a
// "|", so the same text serves as a CSV row and as a record of the upload without quoting.
std::string Line(int i) {
    return "POI," + std::to_string(i) + ",1700000000,1700000060,60,0," + std::to_string(i % 3) + ",0,1,4";
}

double KibToMib(long kib) {
    return static_cast<double>(kib) / 1024.0;
}

// Returns 0 if the status file cannot be opened or has no VmHWM line, as when the process is gone.
long PeakKib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // Skips the six characters of the label; stol then passes over the blanks and stops
            // before the unit, so "VmHWM:   2048 kB" gives 2048.
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

class Setup {
public:
    Setup() {
        root_ = fs::temp_directory_path() / ("guide-bench-stats-" + std::to_string(getpid()));
        fs::create_directories(root_ / "projects/museum");
        std::string lines;
        // Flushed and closed when the constructor ends, so the file is complete before a benchmark
        // can reach this object.
        std::ofstream csv(root_ / "lines.csv");
        for (int i = 0; i < Lines; ++i) {
            std::string line = Line(i);
            // The separator goes before each record but the first, so the text neither starts nor
            // ends with an empty record.
            lines += (i ? "|" : "") + line;
            csv << line << '\n';
        }
        body_ = platform::FormEncode({{"s", lines}, {"d", "bench-deviceA"}});
        GuideServerChild::AddUser(root_ / "users", "bench", "museum", Password);
        // The option's value is 128 MiB, about twice the size of the body.
        server_ = std::make_unique<GuideServerChild>(
            root_, std::vector<std::string>{"--max-stat-bytes", "134217728"});
    }

    // The server object goes first, then the directory it was started on. The error_code overload
    // keeps a failed removal from throwing out of the destructor.
    ~Setup() {
        server_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Posts the body on a connection of its own; the answer's status line.
    std::string Upload() const {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(server_->Port()));
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        // The empty string returned here differs from the expected status line, so the benchmark
        // reports an error and does not count a failed connection as a quick upload.
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            close(fd);
            return {};
        }
        // A fixed literal, not computed from Password: the two have to be changed together.
        std::string token = "YmRfT7u5AEIuCwA3Gft5YSFrW0YtSaOoUhZ3CJE9VGaaFaKsHOS="; // bench:Password
        // "Connection: close" asks the server to close after its answer, which is what ends the
        // recv loop below.
        std::string request = "POST /api/savestat HTTP/1.1\r\nHost: bench\r\nLoginToken: Basic " + token +
                              "\r\nContent-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n"
                              "Content-Length: " +
                              std::to_string(body_.size()) + "\r\n\r\n" + body_;
        // send may take only part of the data, so the loop goes on from the offset reached.
        // MSG_NOSIGNAL turns a closed connection into an error return where SIGPIPE would end the
        // benchmark.
        for (size_t sent = 0; sent < request.size();) {
            ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<size_t>(n);
        }
        std::string answer;
        char buffer[4096];
        for (ssize_t n; (n = recv(fd, buffer, sizeof(buffer), 0)) > 0;) {
            answer.append(buffer, static_cast<size_t>(n));
        }
        close(fd);
        return answer.substr(0, answer.find("\r\n"));
    }

    // Writing 5 to clear_refs sets VmHWM back to the present resident size, not to zero, so the
    // next peak includes what the server already holds.
    void ResetPeak() const {
        std::ofstream("/proc/" + std::to_string(server_->Pid()) + "/clear_refs") << "5";
    }
    long ServerPeakKib() const { return PeakKib(server_->Pid()); }
    double BodyMiB() const { return static_cast<double>(body_.size()) / (1 << 20); }
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
    std::string body_;
    std::unique_ptr<GuideServerChild> server_;
};

// Built on the first call, which both benchmarks make before their timed loops.
Setup& Shared() {
    static Setup setup;
    return setup;
}

void BM_GuideServerUpload(benchmark::State& state) {
    auto& setup = Shared();
    double peak = 0;
    for (auto _ : state) {
        setup.ResetPeak();
        auto start = std::chrono::steady_clock::now();
        std::string status = setup.Upload();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (status != "HTTP/1.1 200 OK") {
            state.SkipWithError(("upload answered " + status).c_str());
            return;
        }
        peak = std::max(peak, KibToMib(setup.ServerPeakKib()));
    }
    state.counters["server_peak_MiB"] = peak;
    state.counters["body_MiB"] = setup.BodyMiB();
}

void BM_Sqlite3Import(benchmark::State& state) {
    auto& setup = Shared();
    double peak = 0;
    for (auto _ : state) {
        fs::path db = setup.Root() / "peer.db";
        // Without this the second iteration would find the table already there and CREATE TABLE
        // would fail.
        fs::remove(db);
        auto start = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            execlp("sqlite3", "sqlite3", db.c_str(), Schema,
                   (".import --csv " + (setup.Root() / "lines.csv").string() + " StatLines").c_str(),
                   static_cast<char*>(nullptr));
            // Reached only if exec fails. _exit skips static destructors, so the child's copy of
            // Setup does not delete the directory the parent still uses.
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        // wait4 reaps this one child and returns its resource usage; ru_maxrss is in KiB on Linux.
        wait4(pid, &status, 0, &usage);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("sqlite3 failed");
            return;
        }
        peak = std::max(peak, KibToMib(usage.ru_maxrss));
    }
    state.counters["peak_MiB"] = peak;
}

} // namespace

BENCHMARK(BM_GuideServerUpload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Sqlite3Import)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_MAIN();
