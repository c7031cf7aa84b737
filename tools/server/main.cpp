#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "tools/server/GuideService.h"
#include "tools/server/HttpServer.h"
#include "tools/server/UserFile.h"

#include <CLI/CLI.hpp>

#include <csignal>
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

int Serve(const std::filesystem::path& root, std::string bind, int port, std::filesystem::path users,
          std::filesystem::path stats, const std::filesystem::path& portFile, bool faults, bool quiet) {
    using namespace guide::server;
    GuideService::Config config;
    config.ProjectsDir = root / "projects";
    config.UsersFile = users.empty() ? root / "users" : users;
    config.StatsFile = stats.empty() ? root / "stats.db" : stats;
    config.FaultsEnabled = faults;
    GuideService service(config);

    HttpServer::Options options;
    options.BindAddress = std::move(bind);
    options.Port = port;
    options.AccessLog = !quiet;
    HttpServer server(options, [&service](const HttpRequest& request) { return service.Handle(request); });
    running = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    if (!portFile.empty()) {
        WritePortFile(portFile, server.Port());
    }
    std::cout << "guide-server: listening on " << options.BindAddress << ":" << server.Port()
              << (faults ? " (fault injection on)" : "") << std::endl;
    server.Run();
    running = nullptr;
    std::cout << "guide-server: stopped" << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"guide-server: the reference content server of the guide (see docs/server.md)"};
    app.require_subcommand(1);

    auto* serve = app.add_subcommand("serve", "Serve the content versions below --root");
    std::filesystem::path root, users, stats, portFile;
    std::string bind = "127.0.0.1";
    int port = 8080;
    bool faults = false;
    bool quiet = false;
    serve->add_option("--root", root, "Server directory (projects/, users, stats.db)")->required();
    serve->add_option("--bind", bind, "Numeric address to listen on")->capture_default_str();
    serve->add_option("--port", port, "Port to listen on; 0 picks a free one")->capture_default_str();
    serve->add_option("--users", users, "Accounts file (default: ROOT/users)");
    serve->add_option("--stats", stats, "Statistics database (default: ROOT/stats.db)");
    serve->add_option("--port-file", portFile, "Write the port here once listening");
    serve->add_flag("--enable-faults", faults, "Accept fault injection (tests only)");
    serve->add_flag("--quiet", quiet, "No access log");

    auto* addUser =
        app.add_subcommand("add-user", "Add or replace an account; the password is read from standard input");
    std::filesystem::path usersFile;
    std::string user, project;
    addUser->add_option("--users", usersFile, "Accounts file")->required();
    addUser->add_option("--user", user, "User name")->required();
    addUser->add_option("--project", project, "Project directory name below projects/")->required();

    CLI11_PARSE(app, argc, argv);
    try {
        if (*serve) {
            return Serve(root, bind, port, users, stats, portFile, faults, quiet);
        }
        std::string password;
        std::getline(std::cin, password);
        if (!password.empty() && password.back() == '\r') {
            password.pop_back();
        }
        guide::server::UserFile::Put(usersFile, user, project, password);
        std::cout << "guide-server: account " << user << " for project " << project << " written"
                  << std::endl;
        return 0;
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("guide-server: ", e));
        return 1;
    }
}
