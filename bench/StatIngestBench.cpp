// Statistics ingest from 200 simulated devices on loopback, each on a connection of its own and
// sending 50-row uploads one after another: uploads per second into guide-server on SQLite and on
// PostgreSQL, against as many requests for a static file served by nginx in the same run (the
// ceiling of the machine's HTTP handling). Then version checks per second from the same 200
// devices, alone and while 200 others upload, and the server's memory per open connection. A timed tool run:
//   bench-StatIngestBench [requests per phase, default 40000] [PostgreSQL server workers, default 8]
//                         [phases, default static,sqlite,postgres,postgres2,pgbench,check,mixed,memory]
//                         [PostgreSQL settings, e.g. "-c synchronous_commit=off"]

#include "bench/GuideServerChild.h"
#include "bench/HttpLoad.h"
#include "platform/core/Hash.h"
#include "platform/net/FormEncoding.h"
#include "tests/support/StaticFileServer.h"
#include "tools/server/PgConnection.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each HttpLoad run gets this as its connection count, and DeviceForms builds as many forms. The
// upload maker indexes those forms by device number, so the two counts have to stay equal.
constexpr int Devices = 200;
// Shapes both the form rows and the arrays of the pgbench statement. The phase names printed in
// the table spell out 50, so they change with it.
constexpr int RowsPerUpload = 50;
constexpr const char* Password = "0123456789abcdef0123456789abcdef";

// Reads one field of /proc/<pid>/status in KiB, such as VmRSS (resident now) or VmHWM (the peak
// over the process's life). The colon in the match keeps a field from matching a longer name, and
// stol skips the padding and stops at the unit. A process that is gone or a field that is absent
// gives 0.
long StatusKib(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return 0;
}

// Returns the command's standard output without its trailing newlines, so a printed connection
// string can be used as it is. A non-zero exit throws, which ends the phase or set-up that needed
// the command.
std::string Run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe && fgets(buffer, sizeof(buffer), pipe)) {
        out += buffer;
    }
    if (!pipe || pclose(pipe) != 0) {
        throw std::runtime_error("failed: " + command);
    }
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

// The line carries its own CRLF because it is spliced between other header lines of a request.
// User and password must match the account that main adds to both stores.
std::string Token() {
    return "LoginToken: Basic " + platform::Base64Encode(std::string("bench:") + Password) + "\r\n";
}

// The 50 rows of one device, form-encoded, to which each upload adds its batch id.
std::vector<std::string> DeviceForms() {
    std::vector<std::string> forms;
    for (int d = 0; d < Devices; ++d) {
        std::string lines;
        for (int r = 0; r < RowsPerUpload; ++r) {
            // Starts are 97 s apart within a device and shifted by 1 s per device: row 2 of device
            // 3 starts at 1700000000 + 194 + 3 = 1700000197.
            long start = 1700000000 + r * 97 + d;
            // Rows are joined by "|" and fields by commas. Device 0 begins with
            // "CATEGORY,1,1700000000,1700000040,40,1,1,0,1,4", then
            // "|POI,2,1700000097,1700000138,41,0,0,0,1,4". Every fifth row is a CATEGORY, and the
            // end is the start plus the viewing time.
            lines += (r ? "|" : "") + std::string(r % 5 ? "POI," : "CATEGORY,") + std::to_string(r + 1) +
                     "," + std::to_string(start) + "," + std::to_string(start + 40 + r) + "," +
                     std::to_string(40 + r) + "," + std::to_string(r % 7 == 0) + "," +
                     std::to_string(r % 3 == 0) + ",0,1,4";
        }
        forms.push_back(
            platform::FormEncode({{"s", lines}, {"d", "bench-device-" + std::to_string(d) + "A"}}));
    }
    return forms;
}

// One row of the printed table; Note fills its last column and may be empty.
struct Phase {
    std::string Name;
    HttpLoad::Result Result;
    std::string Note;
};

HttpLoad::Result Measure(const std::vector<int>& ports, long requests, const HttpLoad::RequestMaker& make) {
    // A twentieth of the requests, but at least 2000: 40000 gives 2000, 100000 gives 5000. The
    // result is dropped, yet uploads sent here are stored and count in the totals read at the end.
    HttpLoad::Run(ports, Devices, std::max(2000L, requests / 20), make); // warm-up
    return HttpLoad::Run(ports, Devices, requests, make);
}

// PostgreSQL's own rate for the statement an upload is, without guide-server: pgbench with as many
// clients as the server has workers, each row of the same 50 lines, for `seconds`.
double PgbenchUploadsPerSecond(const fs::path& dir, const std::string& database, const std::string& clients,
                               int seconds) {
    // Builds PostgreSQL array literals, one element per row. unnest over arrays of equal length
    // turns them back into 50 rows, one column per array.
    std::string modules = "'{", numbers = "'{";
    for (int r = 0; r < RowsPerUpload; ++r) {
        modules += std::string(r ? "," : "") + (r % 5 ? "\"POI\"" : "\"CATEGORY\"");
        numbers += (r ? "," : "") + std::to_string(1700000000 + r);
    }
    modules += "}'::text[]";
    numbers += "}'::bigint[]";
    std::string columns = modules;
    // Module plus nine number columns make the ten that follow UploadId in the INSERT list below.
    // A column added there needs an array here.
    for (int i = 0; i < 9; ++i) {
        columns += ", " + numbers;
    }
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before pgbench opens it. Its rows belong to user 'pgbench', which keeps them out of the
    // final count for 'bench'.
    std::ofstream(dir / "upload.sql")
        << "WITH upload AS (INSERT INTO Uploads (ReceivedAt, \"User\", Project, Device, DeviceKind, Batch)"
           " VALUES (1, 'pgbench', 'museum', 'dev' || :client_id, 'A', 'p' || random()) ON CONFLICT DO "
           "NOTHING"
           " RETURNING Id) INSERT INTO StatLines (UploadId, Module, ViewedId, Start, \"End\", ViewTime, QR,"
           " Number, Beacon, ProjectId, ProjectVersionCode) SELECT upload.Id, l.* FROM upload, unnest("
        << columns << ") AS l;\n";
    // sort -V picks the highest installed PostgreSQL version. Prepared mode parses the statement
    // once per client, so the long array literals are not parsed again for each transaction.
    std::string out =
        Run("\"$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)/pgbench\" -n -M prepared -c " +
            clients + " -j 4 -T " + std::to_string(seconds) + " -f '" + (dir / "upload.sql").string() +
            "' '" + database + "' 2>&1");
    // Skips the 6 characters of "tps = "; atof stops after the number. Output without that text
    // gives 0, and main then prints no pgbench line.
    size_t at = out.find("tps = ");
    return at == std::string::npos ? 0 : std::atof(out.c_str() + at + 6);
}

// Memory per open connection: the server's resident size with `count` idle kept-alive connections
// (each has had one version check answered) against its size before they opened.
double KibPerConnection(const GuideServerChild& server, int count, const std::string& check) {
    long before = StatusKib(server.Pid(), "VmRSS");
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        int fd = HttpLoad::Connect(server.Port(), 1000 + i);
        if (fd < 0) {
            // A connection that fails is left out of the divisor too, since the mean is taken over
            // the descriptors collected.
            continue;
        }
        send(fd, check.data(), check.size(), MSG_NOSIGNAL);
        char buffer[1024];
        // Waits for the server's answer, so the connection has been served before the next one
        // opens and before the size is read again.
        recv(fd, buffer, sizeof(buffer), 0);
        fds.push_back(fd);
    }
    // Must be read while all the connections are still open; closing them first would let the
    // server release what is being measured.
    long after = StatusKib(server.Pid(), "VmRSS");
    for (int fd : fds) {
        close(fd);
    }
    return fds.empty() ? 0 : static_cast<double>(after - before) / static_cast<double>(fds.size());
}

} // namespace

int main(int argc, char** argv) {
    const long requests = argc > 1 ? std::atol(argv[1]) : 40000;
    const std::string pgWorkers = argc > 2 ? argv[2] : "8";
    const std::string only =
        argc > 3 ? argv[3] : "static,sqlite,postgres,postgres2,pgbench,check,mixed,memory";
    // Commas around both the list and the name make whole entries match: "postgres" is not found
    // in ",postgres2,". The list therefore takes no spaces.
    auto wanted = [&](const std::string& phase) {
        return ("," + only + ",").find("," + phase + ",") != std::string::npos;
    };
    const fs::path root = fs::temp_directory_path() / ("guide-bench-ingest-" + std::to_string(getpid()));
    // This directory also serves as the socket directory in the connection string. Unix socket
    // paths are limited to about 100 bytes, so it sits directly under /tmp rather than under a
    // possibly long temporary path.
    const fs::path pgDir = "/tmp/guide-bench-pg-" + std::to_string(getpid());
    // Declared before the cluster guard and the servers, so it is destroyed after them and the
    // files go last. The error_code overload keeps the destructor from throwing.
    struct RootRemoval {
        fs::path Root;
        ~RootRemoval() {
            std::error_code ec;
            fs::remove_all(Root, ec);
        }
    } rootRemoval{root};
    fs::create_directories(root / "sqlite/projects/museum/2");
    fs::create_directories(root / "postgres/projects");
    fs::create_directories(root / "static");
    std::ofstream(root / "static/ok.txt") << "OK";
    std::ofstream(root / "sqlite/projects/museum/2/a.zip") << "archive";
    // Both servers offer the same project files through this link, so their version checks compare
    // like with like.
    fs::create_directory_symlink(root / "sqlite/projects/museum", root / "postgres/projects/museum");

    const std::string script = std::string(GUIDE_SOURCE_DIR) + "/scripts/test-postgres.sh";
    // A cluster as initdb makes it: every commit reaches the disk before "OK".
    const std::string settings = argc > 4 ? argv[4] : "";
    // The script's output is the connection string of the new cluster. The settings are left
    // unquoted so the shell splits them into separate arguments; empty ones vanish.
    const std::string cluster = Run("bash '" + script + "' start '" + pgDir.string() + "' " + settings);
    // The servers are declared later and so are destroyed first; the cluster stops only after its
    // clients.
    struct ClusterStop {
        std::string Command;
        ~ClusterStop() { std::system(Command.c_str()); }
    } clusterStop{"bash '" + script + "' stop '" + pgDir.string() + "'"};
    guide::server::PgConnection(cluster).Exec("CREATE DATABASE bench");
    const std::string database = "postgresql:///bench?host=" + pgDir.string() + "&user=postgres";

    GuideServerChild::AddUser(root / "sqlite/users", "bench", "museum", Password);
    // The same account as in the SQLite store, written to the database that both PostgreSQL
    // servers share, so one token serves every phase.
    Run("printf '%s\\n' '" + std::string(Password) + "' | '" + GuideServerChild::Program().string() +
        "' add-user --database '" + database + "' --user bench --project museum");

    // As in docs/server.md, nginx serves the files itself; four workers.
    testing_support::StaticFileServer nginx(root / "static", {4, false});
    const int nginxPort = nginx.Port();
    GuideServerChild sqlite(root / "sqlite", {"--workers", "4"});
    GuideServerChild postgres(root / "postgres", {"--database", database, "--workers", pgWorkers});
    fs::create_directories(root / "postgres2");
    fs::create_directory_symlink(root / "postgres/projects", root / "postgres2/projects");
    // A second process on the same database with its own workers: by default 2 × 8. Both run from
    // here on, also during the phases that use only one.
    GuideServerChild postgres2(root / "postgres2", {"--database", database, "--workers", pgWorkers});

    const auto forms = DeviceForms();
    const std::string token = Token();
    // Every upload of the run is a batch of its own, as the devices' next uploads are.
    std::atomic<long> batches{0};
    // The batch number runs on across warm-ups and phases, so no two uploads of a run share one. A
    // repeated batch would not count as a new upload.
    auto upload = [&](int device, long) {
        std::string body = forms[device] + "&b=u" + std::to_string(batches++);
        return "POST /api/savestat HTTP/1.1\r\nHost: bench\r\n" + token +
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    // The Content-Length of 9 is the length of "version=1" and has to follow any change to that
    // body.
    const std::string check =
        "POST /api/checkversion HTTP/1.1\r\nHost: bench\r\n" + token +
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n\r\nversion=1";
    const std::string fetch = "GET /files/ok.txt HTTP/1.1\r\nHost: bench\r\n\r\n";

    std::vector<Phase> phases;
    // This phase has to stay first: the ceiling is later taken from phases[0].
    if (wanted("static")) {
        phases.push_back({"static file, nginx (4 workers)",
                          Measure({nginxPort}, requests, [&](int, long) { return fetch; }), ""});
    }
    if (wanted("sqlite")) {
        // Braced initialisers are evaluated left to right, so the load runs before the peak is
        // read. With a plain function call that order would not be guaranteed.
        phases.push_back({"upload of 50 rows, SQLite", Measure({sqlite.Port()}, requests, upload),
                          "peak " + std::to_string(StatusKib(sqlite.Pid(), "VmHWM") / 1024) + " MiB"});
    }
    if (wanted("postgres")) {
        phases.push_back({"upload of 50 rows, PostgreSQL", Measure({postgres.Port()}, requests, upload),
                          "peak " + std::to_string(StatusKib(postgres.Pid(), "VmHWM") / 1024) + " MiB"});
    }
    if (wanted("postgres2")) {
        phases.push_back({"upload of 50 rows, PostgreSQL, 2 processes",
                          Measure({postgres.Port(), postgres2.Port()}, requests, upload), ""});
    }
    double pgbench = 0;
    if (wanted("pgbench")) {
        pgbench = PgbenchUploadsPerSecond(root, database, pgWorkers, 10);
    }
    if (wanted("check")) {
        phases.push_back({"version check, SQLite server",
                          Measure({sqlite.Port()}, requests, [&](int, long) { return check; }), ""});
        phases.push_back({"version check, PostgreSQL server",
                          Measure({postgres.Port()}, requests, [&](int, long) { return check; }), ""});
    }

    if (wanted("mixed")) {
        // Version checks from 200 more devices while the 200 upload devices keep one process busy.
        HttpLoad::Result uploads;
        // The thread writes the result, which is read only after join. This calls HttpLoad::Run
        // directly, without the warm-up of Measure.
        std::thread uploading([&] { uploads = HttpLoad::Run({postgres.Port()}, Devices, requests, upload); });
        // Gives the uploads half a second to get going, so the checks meet a busy server from
        // their first request.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        auto checks =
            HttpLoad::Run({postgres.Port()}, Devices, requests / 4, [&](int, long) { return check; });
        uploading.join();
        phases.push_back({"version check during uploads, PostgreSQL server", checks, ""});
        phases.push_back({"upload of 50 rows beside those checks", uploads, ""});
    }

    // Counts what both PostgreSQL processes stored, warm-ups included. The default phases ask for
    // 42000 + 42000 + 40000 = 124000 uploads, which makes 6200000 rows.
    auto stored = guide::server::PgConnection(database).Exec(
        "SELECT COUNT(*), (SELECT COUNT(*) FROM StatLines l JOIN Uploads u ON u.Id = l.UploadId"
        " WHERE u.\"User\" = 'bench') FROM Uploads WHERE \"User\" = 'bench'");
    // Without the static phase the ceiling is 0, and the ratios are printed as 0.00 instead of
    // being divided by it.
    const double ceiling = wanted("static") ? phases[0].Result.PerSecond() : 0;
    std::printf("| phase | requests/s | vs static | p50 ms | p99 ms | failures | note "
                "|\n|---|---|---|---|---|---|---|\n");
    for (const auto& p : phases) {
        std::printf("| %s | %.0f | %.2f | %.2f | %.2f | %ld | %s |\n", p.Name.c_str(), p.Result.PerSecond(),
                    ceiling > 0 ? p.Result.PerSecond() / ceiling : 0, p.Result.P50Ms, p.Result.P99Ms,
                    p.Result.Failures, p.Note.c_str());
    }
    if (pgbench > 0) {
        std::printf("pgbench, the upload's statement straight into PostgreSQL with %s clients: %.0f "
                    "uploads/s (%.2f of the static file)\n",
                    pgWorkers.c_str(), pgbench, ceiling > 0 ? pgbench / ceiling : 0);
    }
    std::printf("PostgreSQL holds %lld uploads, %lld rows (every distinct batch once)\n",
                static_cast<long long>(stored.Int64(0, 0)), static_cast<long long>(stored.Int64(0, 1)));
    if (wanted("memory")) {
        std::printf("memory per idle connection: SQLite server %.1f KiB, PostgreSQL server %.1f KiB (480 "
                    "connections)\n",
                    KibPerConnection(sqlite, 480, check), KibPerConnection(postgres, 480, check));
    }
    return 0;
}
