/*
 * Drives the real guide-server program for the tests: it prepares accounts and archives, starts
 * and stops the process and talks to it over HTTP. Accounts go in through the program's own
 * add-user command, archives are written straight under the root directory, and both can be in
 * place before Start. Start lets the system choose the port and waits until the server has written
 * it to a file. The request helpers need a running server, and pid_ tells Stop and Kill whether
 * there is a process to end. Several servers can share one PostgreSQL database and one projects
 * directory.
 */
#include "tests/e2e/GuideServerProcess.h"

#include "platform/storage/ZipWriter.h"
#include "tests/support/TiedChild.h"
#include "tools/server/PgConnection.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// A missing file gives an empty string.
std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The write callback of libcurl. Returning anything but the full byte count would make curl abort
// the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

} // namespace

std::string RandomBytes(std::size_t size, std::uint32_t seed) {
    // The C++ standard fixes the output of mt19937, so a seed gives the same bytes on every
    // platform and a test can rebuild the expected content.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes) {
        b = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// Runs the program once to its end with the given input. Output goes to files and not to pipes, so
// a child that prints a lot cannot block while nobody reads.
GuideServerProcess::ProgramRun GuideServerProcess::RunProgram(const std::vector<std::string>& args,
                                                              const std::string& input,
                                                              rlim_t fileSizeLimit) {
    TempDir dir;
    const fs::path out = dir / "out", err = dir / "err";
    int in[2];
    if (pipe(in) != 0) {
        return {};
    }
    std::vector<std::string> words = {Program().string()};
    words.insert(words.end(), args.begin(), args.end());
    // Prepared before the fork, which leaves the child with little more than system calls to make
    // before execv.
    std::vector<char*> argv = ArgumentVector(words);
    pid_t pid = fork();
    if (pid == 0) {
        // Files the program creates get exactly the mode it asks for, so tests can check its own
        // choice of permissions.
        umask(0);
        // The limit and the ignored signal both survive execv, and they touch only the child.
        if (fileSizeLimit != RLIM_INFINITY) {
            rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of killing
        }
        dup2(in[0], 0);
        // If the child kept the writing end, it would hold its own input open and never see the
        // end of it.
        close(in[1]);
        dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers
        // inherited from the test process.
        _exit(127);
    }
    close(in[0]);
    [[maybe_unused]] ssize_t n = write(in[1], input.data(), input.size());
    // Tells the program that its input is over.
    close(in[1]);
    ProgramRun run;
    int status = 0;
    bool ended = false;
    // At most 1000 waits of 10 ms, so about ten seconds.
    for (int i = 0; i < 1000 && !ended; ++i) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (ended) {
        // -1 stands for a program ended by a signal.
        run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        // Out of time: the child is killed and then waited for, so no zombie stays behind.
        // ExitCode keeps its initial value.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // Has to happen before dir goes out of scope with the files in it.
    run.Out = ReadWhole(out);
    run.Err = ReadWhole(err);
    return run;
}

fs::path GuideServerProcess::Program() {
    return fs::path(GUIDE_BIN_DIR) / "guide-server";
}

std::string StoreName(Store store) {
    return store == Store::Postgres ? "Postgres" : "Sqlite";
}

GuideServerProcess::GuideServerProcess(Store store) : store_(store) {
    // Made here so that a server without archives still has its projects directory.
    fs::create_directories(root_.Path() / "projects");
}

GuideServerProcess::GuideServerProcess(SharingWith shared) : store_(Store::Postgres) {
    if (shared.First.store_ != Store::Postgres) {
        throw std::logic_error("only servers on PostgreSQL share a database");
    }
    // Called for its effect: it creates the database if the first server has not needed one yet.
    // Otherwise the pointer copied next would be null.
    shared.First.PostgresUrl();
    // Shared ownership keeps the database alive until the last of the servers is gone.
    postgres_ = shared.First.postgres_;
    // An archive added through either server is seen by both. The link points into the first
    // server's root directory.
    fs::create_directory_symlink(shared.First.root_.Path() / "projects", root_.Path() / "projects");
}

const std::string& GuideServerProcess::PostgresUrl() {
    // Created on first use, so a server that never needs PostgreSQL does not start one.
    if (!postgres_) {
        postgres_ = std::make_shared<TestPostgres>();
    }
    return postgres_->Url();
}

std::string GuideServerProcess::Database() const {
    // Unlike PostgresUrl this creates nothing, and it is empty until a database exists.
    return postgres_ ? postgres_->Url() : std::string();
}

GuideServerProcess::~GuideServerProcess() {
    Stop();
}

void GuideServerProcess::AddUser(const std::string& user, const std::string& project,
                                 const std::string& password, bool publisher) {
    std::vector<std::string> args = {"add-user", "--user", user, "--project", project};
    // The account goes where Start will point the server: the shared database, or the users file
    // in the root directory.
    if (store_ == Store::Postgres) {
        args.insert(args.end(), {"--database", PostgresUrl()});
    } else {
        args.insert(args.end(), {"--users", (root_.Path() / "users").string()});
    }
    if (publisher) {
        args.push_back("--publisher");
    }
    // The password travels over standard input, so it does not appear among the program's
    // arguments.
    ProgramRun run = RunProgram(args, password + "\n");
    if (run.ExitCode != 0) {
        throw std::runtime_error("guide-server add-user failed: " + run.All());
    }
}

fs::path GuideServerProcess::AddArchive(const std::string& project, int version, const std::string& name,
                                        const std::vector<std::pair<std::string, std::string>>& entries) {
    fs::path dir = root_.Path() / "projects" / project / std::to_string(version);
    fs::create_directories(dir);
    platform::ZipWriter zip(dir / name);
    for (const auto& [entry, content] : entries) {
        // A name with a trailing slash stands for a directory, and its content is ignored:
        // "media/" is added as "media".
        if (!entry.empty() && entry.back() == '/') {
            zip.AddDirectory(entry.substr(0, entry.size() - 1));
        } else {
            zip.AddFile(entry, std::vector<std::uint8_t>(content.begin(), content.end()),
                        platform::ZipCompression::Store);
        }
    }
    // Closed before the path is handed out, so the archive is complete when a server or test opens
    // it.
    zip.Close();
    return dir / name;
}

fs::path GuideServerProcess::AddRawFile(const std::string& project, int version, const std::string& name,
                                        const std::string& bytes) {
    fs::path dir = root_.Path() / "projects" / project / std::to_string(version);
    fs::create_directories(dir);
    // Writes the bytes as they are, which allows files that are no valid archive. The temporary
    // stream closes at the end of the statement.
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
}

void GuideServerProcess::Start(bool accessLog, const std::vector<std::string>& options) {
    fs::path portFile = root_.Path() / "port";
    // A server started again must not be found by the port of the one before.
    fs::remove(portFile);
    port_ = 0;
    // Port 0 makes the system choose a free one, so test runs side by side do not collide. The
    // port file is how the number gets back here.
    std::vector<std::string> args = {Program().string(),    "serve",           "--root",
                                     root_.Path().string(), "--port",          "0",
                                     "--port-file",         portFile.string(), "--enable-faults"};
    if (!accessLog) {
        args.push_back("--quiet");
    }
    if (store_ == Store::Postgres) {
        args.insert(args.end(), {"--database", PostgresUrl()});
    }
    // The caller's options come last, after the fixed ones.
    args.insert(args.end(), options.begin(), options.end());
    const std::string logFile = AccessLog().string();
    std::vector<char*> argv = ArgumentVector(args);
    pid_ = ForkTiedChild();
    if (pid_ < 0) {
        throw std::runtime_error("cannot start " + args[0]);
    }
    if (pid_ == 0) {
        if (accessLog) {
            // Truncates the log, so it covers only the latest start.
            dup2(open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    for (int i = 0; i < 1000 && port_ == 0; ++i) {
        std::ifstream in(portFile);
        // The read fails while the file is missing or still empty. Setting port_ back to 0 keeps
        // the loop going.
        if (!(in >> port_)) {
            port_ = 0;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // waitpid has already collected the process, so Stop must not signal this number
                // again.
                pid_ = -1;
                throw std::runtime_error("guide-server ended at start");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // About ten seconds have passed. pid_ is still set, so the destructor's Stop ends the process.
    if (port_ == 0) {
        throw std::runtime_error("guide-server did not start listening");
    }
}

void GuideServerProcess::Stop() {
    // Makes a second call harmless, such as the destructor's after a test has stopped the server
    // itself.
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    int status = 0;
    // Allows about five seconds for an orderly end before the process is killed.
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

// Ends the server at once, with no chance to finish its work as after SIGTERM. The stored data
// stays, so Start can follow.
void GuideServerProcess::Kill() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

std::string GuideServerProcess::StoredAccounts() const {
    // Both branches give one line per account with user, project and password hash. The database
    // rows are sorted by name to make their order predictable, while the file is returned as it
    // stands.
    if (!postgres_) {
        return ReadWhole(root_.Path() / "users");
    }
    std::string text;
    auto rows = guide::server::PgConnection(postgres_->Url())
                    .Exec("SELECT UserName, Project, PasswordHash FROM Accounts ORDER BY UserName");
    for (int r = 0; r < rows.Rows(); ++r) {
        text += rows.Text(r, 0) + " " + rows.Text(r, 1) + " " + rows.Text(r, 2) + "\n";
    }
    return text;
}

GuideServerProcess::Answer GuideServerProcess::Send(const std::string& method, const std::string& path,
                                                    const std::string& body,
                                                    const std::vector<std::string>& headers) {
    // A client apart from the code under test.
    CURL* curl = curl_easy_init();
    // Status keeps its initial value when the transfer fails, so a lost connection is not reported
    // as an HTTP status.
    Answer answer;
    std::string url = BaseUrl() + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps curl from resolving "/../" and "/./" itself, so the server receives the path exactly
    // as the test wrote it.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.Body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    // A POST without a body also has to pass here. CUSTOMREQUEST replaces only the method word,
    // and without these fields curl would send the request as a GET in all but name.
    if (!body.empty() || method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        // The explicit size lets a body contain zero bytes. curl does not copy the body, which is
        // fine because it outlives the transfer.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    curl_slist* list = nullptr;
    for (const auto& header : headers) {
        list = curl_slist_append(list, header.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.Status);
    }
    // curl only refers to the header list, so it can be freed no earlier than after the transfer.
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return answer;
}

std::string GuideServerProcess::Request(const std::string& method, const std::string& path,
                                        const std::string& body) {
    Answer answer = Send(method, path, body);
    // Any other status becomes an exception, so a test does not go on with a control request that
    // had no effect.
    if (answer.Status != 200) {
        throw std::runtime_error("control request " + path + " failed: " + answer.Body);
    }
    return answer.Body;
}

void GuideServerProcess::AddFault(const std::string& json) {
    Request("POST", "/control/faults", json);
}

std::string GuideServerProcess::Get(const std::string& path) {
    return Request("GET", path, "");
}

std::vector<std::string> GuideServerProcess::ReceivedTargets() {
    std::vector<std::string> targets;
    for (const auto& entry : nlohmann::json::parse(Get("/control/log"))) {
        // at() throws when an entry has no target, so a changed log format fails the test.
        targets.push_back(entry.at("target").get<std::string>());
    }
    return targets;
}

int GuideServerProcess::StoredUploads() {
    // Counts uploads and not the statistics inside them: two records sent together count as one.
    return static_cast<int>(nlohmann::json::parse(Get("/control/stats")).size());
}

} // namespace testing_support
