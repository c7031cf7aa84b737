#include "platform/cli/CommandLine.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "tools/server/GuideService.h"
#include "tools/server/HttpServer.h"
#include "tools/server/UserFile.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <iostream>

namespace {

guide::server::HttpServer* running = nullptr;

void OnSignal(int) {
    if (running) {
        running->Stop();
    }
}

// Written whole and renamed into place, so a reader never sees half a number.
void WritePortFile(const std::filesystem::path& file, int port) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << port << '\n';
    }
    std::filesystem::rename(temporary, file);
}

struct ServeOptions {
    std::filesystem::path Root, Users, Stats, PortFile;
    guide::server::HttpServer::Options Http;
    std::uint64_t MaxStatBytes = guide::server::GuideService::DefaultMaxStatBytes;
    std::uint64_t MaxPublishBytes = guide::server::PublishService::DefaultMaxArchiveBytes;
    bool Faults = false;
    bool Quiet = false;
};

int Serve(ServeOptions options) {
    using namespace guide::server;
    GuideService::Config config;
    config.ProjectsDir = options.Root / "projects";
    config.UsersFile = options.Users.empty() ? options.Root / "users" : options.Users;
    config.StatsFile = options.Stats.empty() ? options.Root / "stats.db" : options.Stats;
    config.MaxStatBytes = options.MaxStatBytes;
    config.MaxPublishBytes = options.MaxPublishBytes;
    config.FaultsEnabled = options.Faults;
    GuideService service(config);

    options.Http.AccessLog = !options.Quiet;
    HttpServer server(options.Http, service);
    running = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    if (!options.PortFile.empty()) {
        WritePortFile(options.PortFile, server.Port());
    }
    std::cout << "guide-server: listening on " << options.Http.BindAddress << ":" << server.Port()
              << (options.Faults ? " (fault injection on)" : "") << std::endl;
    server.Run();
    running = nullptr;
    std::cout << "guide-server: stopped" << std::endl;
    return 0;
}

// Seconds as given on the command line, to milliseconds.
std::chrono::milliseconds Milliseconds(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000 + 0.5));
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"guide-server: the reference content server of the guide (see docs/server.md)",
                 "guide-server"};
    platform::SetUpCommandLine(app, GUIDE_APP_VERSION);
    app.require_subcommand(1);

    auto* serve = app.add_subcommand("serve", "Serve the content versions below --root");
    ServeOptions serveOptions;
    auto& http = serveOptions.Http;
    double requestTimeout = 10, idleTimeout = 30;
    serve->add_option("--root", serveOptions.Root, "Server directory (projects/, users, stats.db)")
        ->required();
    serve->add_option("--bind", http.BindAddress, "Numeric address to listen on")->capture_default_str();
    serve->add_option("--port", http.Port, "Port to listen on; 0 picks a free one")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    serve->add_option("--users", serveOptions.Users, "Accounts file (default: ROOT/users)");
    serve->add_option("--stats", serveOptions.Stats, "Statistics database (default: ROOT/stats.db)");
    serve->add_option("--port-file", serveOptions.PortFile, "Write the port here once listening");
    serve->add_option("--request-timeout", requestTimeout, "Seconds within which a request must arrive whole")
        ->check(CLI::Range(0.01, 3600.0))
        ->capture_default_str();
    serve
        ->add_option("--idle-timeout", idleTimeout,
                     "Seconds a kept-alive connection may wait for its next request, or an answer stall")
        ->check(CLI::Range(0.01, 3600.0))
        ->capture_default_str();
    serve->add_option("--max-connections", http.MaxConnections, "Open connections in all")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    serve
        ->add_option("--max-connections-per-address", http.MaxConnectionsPerAddress,
                     "Open connections from one client address")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    serve->add_option("--max-stat-bytes", serveOptions.MaxStatBytes, "Largest statistics upload body")
        ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1} << 40))
        ->capture_default_str();
    serve
        ->add_option("--max-publish-bytes", serveOptions.MaxPublishBytes,
                     "Largest archive a publisher may upload")
        ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1} << 40))
        ->capture_default_str();
    serve->add_flag("--enable-faults", serveOptions.Faults, "Accept fault injection (tests only)");
    serve->add_flag("--quiet", serveOptions.Quiet, "No access log");
    platform::AddExamples(*serve, {"guide-server serve --root server --port 8080"});

    auto* addUser =
        app.add_subcommand("add-user", "Add or replace an account; the password is read from standard input");
    std::filesystem::path usersFile;
    std::string user, project;
    bool publisher = false;
    addUser->add_option("--users", usersFile, "Accounts file")->required();
    addUser->add_option("--user", user, "User name")->required();
    addUser->add_option("--project", project, "Project directory name below projects/")->required();
    addUser->add_flag("--publisher", publisher,
                      "An editor's account that publishes new versions (guide-content publish), instead of "
                      "the edition's device account");
    platform::AddExamples(*addUser,
                          {"printf '%s\\n' \"$API_PASS\" | guide-server add-user --users server/users "
                           "--user ostrevanabbey --project ostrevanabbey"});

    if (auto exit = platform::ParseCommandLine(app, argc, argv)) {
        return *exit;
    }
    http.RequestTimeout = Milliseconds(requestTimeout);
    http.IdleTimeout = Milliseconds(idleTimeout);
    try {
        if (*serve) {
            return Serve(std::move(serveOptions));
        }
        std::string password;
        std::getline(std::cin, password);
        if (!password.empty() && password.back() == '\r') {
            password.pop_back();
        }
        guide::server::UserFile::Put(usersFile, user, project, password,
                                     publisher ? guide::server::UserFile::Role::Publisher
                                               : guide::server::UserFile::Role::Device);
        std::cout << "guide-server: " << (publisher ? "publisher" : "device") << " account " << user
                  << " for project " << project << " written" << std::endl;
        return 0;
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("guide-server: ", e));
        return 1;
    }
}
