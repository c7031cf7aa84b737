/*
 * Parses one of three subcommands, serve, add-user or stats, and runs it. main binds the options
 * to locals, rejects combinations that the option rules let through, and then calls Serve or
 * ExportStats or writes the account itself. Serve runs the server while signals reach it through
 * the shared pointer running. Serve and ExportStats both resolve their database with
 * DatabaseAddress, so the same root leads both to the same statistics.
 */
#include "platform/cli/CommandLine.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "tools/server/GuideService.h"
#include "tools/server/HttpServer.h"
#include "tools/server/ServerDatabase.h"
#include "tools/server/StatExport.h"
#include "tools/server/UserFile.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <tuple>

namespace {

// A signal handler gets no argument of ours, so the server it should stop has to be reachable
// through a global.
guide::server::HttpServer* running = nullptr;

void OnSignal(int) {
    if (running) {
        running->Stop();
    }
}

// Written whole and renamed into place, so a reader never sees half a number.
void WritePortFile(const std::filesystem::path& file, int port) {
    // The temporary file lies beside the target, "port.tmp" next to "port", because a rename
    // replaces a file in one step only within one file system.
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        // The inner scope closes the stream, and so flushes it, before the rename; otherwise the
        // final name could appear on a file that is still empty.
        std::ofstream out(temporary, std::ios::trunc);
        out << port << '\n';
    }
    std::filesystem::rename(temporary, file);
}

// Filled in by the parser. An empty Users, Stats or Database means that the default below Root
// applies, and an empty PortFile that no port is written.
struct ServeOptions {
    std::filesystem::path Root, Users, Stats, PortFile;
    std::string Database, ArchiveBase;
    guide::server::HttpServer::Options Http;
    std::uint64_t MaxStatBytes = guide::server::GuideService::DefaultMaxStatBytes;
    std::uint64_t MaxPublishBytes = guide::server::PublishService::DefaultMaxArchiveBytes;
    bool Faults = false;
    bool Quiet = false;
};

// --database as given, else the SQLite file of --stats or the root's stats.db.
std::string DatabaseAddress(const std::string& database, const std::filesystem::path& stats,
                            const std::filesystem::path& root) {
    if (!database.empty()) {
        return database;
    }
    // For a root of "server" this gives "sqlite:server/stats.db"; with --stats a.db it gives
    // "sqlite:a.db", and root may then be empty.
    return "sqlite:" + (stats.empty() ? root / "stats.db" : stats).string();
}

// Takes its own copy of the options, since AccessLog is still set on it below. Failures leave as
// exceptions, which main reports.
int Serve(ServeOptions options) {
    using namespace guide::server;
    using guide::server::ServerDatabase;
    GuideService::Config config;
    config.ProjectsDir = options.Root / "projects";
    config.UsersFile = options.Users.empty() ? options.Root / "users" : options.Users;
    config.Database = DatabaseAddress(options.Database, options.Stats, options.Root);
    // One more than the threads that handle requests, so 8 workers get 9 connections: one for each
    // at the same time and one to spare.
    config.DatabaseConnections = options.Http.Workers + 1;
    config.ArchiveBase = options.ArchiveBase;
    // Drops all trailing slashes, so a base ending in "/files//" ends in "/files". The test for
    // empty comes first because back() on an empty string is undefined.
    while (!config.ArchiveBase.empty() && config.ArchiveBase.back() == '/') {
        config.ArchiveBase.pop_back();
    }
    config.MaxStatBytes = options.MaxStatBytes;
    config.MaxPublishBytes = options.MaxPublishBytes;
    config.FaultsEnabled = options.Faults;
    // Declared before the server, so it is destroyed after the server that uses it.
    GuideService service(config);

    options.Http.AccessLog = !options.Quiet;
    HttpServer server(options.Http, service);
    // Set before the handlers are installed, so a SIGTERM that comes right after them finds a
    // server to stop.
    running = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // By default, writing to a connection that the client has closed would end the whole process;
    // with SIGPIPE ignored, the write just returns an error.
    std::signal(SIGPIPE, SIG_IGN);
    if (!options.PortFile.empty()) {
        // With --port 0 the option does not tell which port was picked, so the number comes from
        // the server, here and in the message below.
        WritePortFile(options.PortFile, server.Port());
    }
    std::cout << "guide-server: listening on " << options.Http.BindAddress << ":" << server.Port()
              << (ServerDatabase::IsPostgres(config.Database) ? " (statistics and accounts in PostgreSQL)"
                                                              : "")
              << (options.Faults ? " (fault injection on)" : "") << std::endl;
    server.Run();
    // Cleared while the server still exists; from here on OnSignal finds null and does nothing.
    running = nullptr;
    std::cout << "guide-server: stopped" << std::endl;
    return 0;
}

// The parser lets at most one of Root, Stats and Database be given, and main demands at least one.
struct StatsOptions {
    std::filesystem::path Root, Stats;
    std::string Database, Project, From, To, Format = "csv";
    bool Items = false;
};

// Prints the summary to standard output. The days are checked before the database is opened, so a
// mistyped date returns ExitUsage without touching it.
int ExportStats(const StatsOptions& options) {
    using namespace guide::server;
    StatStore::SummaryQuery query;
    query.Project = options.Project;
    query.ByItem = options.Items;
    // Runs both bounds through one body: a tuple joins the text given, the query field it fills
    // and the option name for the message. They hold pointers because the loop copies the tuple,
    // while the parsed day must land in query itself.
    for (auto [text, day, name] : {std::tuple{&options.From, &query.FromDay, "--from"},
                                   std::tuple{&options.To, &query.ToDay, "--to"}}) {
        // An option left out keeps the field as query was constructed.
        if (text->empty()) {
            continue;
        }
        auto parsed = ParseDay(*text);
        if (!parsed) {
            std::cerr << name << ": \"" << *text << "\" is not a date of the form YYYY-MM-DD" << std::endl;
            return platform::ExitUsage;
        }
        *day = *parsed;
    }
    // One connection is enough, as this command makes a single query.
    auto database = ServerDatabase::Open(DatabaseAddress(options.Database, options.Stats, options.Root), 1);
    // The parser admits only "csv" and "json" as the format, so anything but "json" here is "csv".
    std::cout << FormatSummary(database.Stats->Summary(query),
                               options.Format == "json" ? ExportFormat::Json : ExportFormat::Csv,
                               options.Items)
              << std::flush;
    return 0;
}

// Seconds as given on the command line, to milliseconds.
std::chrono::milliseconds Milliseconds(double seconds) {
    // The cast cuts off the fraction, so adding 0.5 rounds to the nearest millisecond: 0.0126
    // becomes 12.6, then 13.1, then 13. This holds for values from zero up, which the ranges of
    // both timeout options ensure.
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000 + 0.5));
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"guide-server: the reference content server of the guide (see docs/server.md)",
                 "guide-server"};
    platform::SetUpCommandLine(app, GUIDE_APP_VERSION);
    // Exactly one subcommand per run, so once serve and stats are ruled out below, the command is
    // add-user.
    app.require_subcommand(1);

    auto* serve = app.add_subcommand("serve", "Serve the content versions below --root");
    // The options keep references to these locals, and ParseCommandLine writes through them, so
    // they must stay alive until parsing is done.
    ServeOptions serveOptions;
    auto& http = serveOptions.Http;
    // Kept as fractional seconds for the command line, and converted into the fields of http only
    // after parsing.
    double requestTimeout = 10, idleTimeout = 30;
    serve->add_option("--root", serveOptions.Root, "Server directory (projects/, users, stats.db)")
        ->required();
    serve->add_option("--bind", http.BindAddress, "Numeric address to listen on")->capture_default_str();
    serve->add_option("--port", http.Port, "Port to listen on; 0 picks a free one")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    // CLI11 reads the string a check returns as the error message, and an empty one as acceptance.
    auto databaseCheck = [](const std::string& url) { return guide::server::ServerDatabase::Problem(url); };
    // Both option pointers are kept: serveStats for the excludes rule of --database, serveUsers to
    // name the option in an error after parsing.
    auto* serveUsers =
        serve->add_option("--users", serveOptions.Users, "Accounts file (default: ROOT/users)");
    auto* serveStats =
        serve->add_option("--stats", serveOptions.Stats, "Statistics SQLite file (default: ROOT/stats.db)");
    serve
        ->add_option(
            "--database", serveOptions.Database,
            "sqlite:FILE, or a PostgreSQL address (postgresql://...) that keeps statistics and accounts")
        ->check(databaseCheck)
        ->excludes(serveStats);
    serve
        ->add_option(
            "--archive-base", serveOptions.ArchiveBase,
            "Address where a web server publishes ROOT/projects; the update list names archives below it")
        ->check([](const std::string& url) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test that does not scan the rest.
            return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0
                       ? std::string()
                       : std::string("the archive base must begin with http:// or https://");
        });
    serve->add_option("--workers", http.Workers, "Threads that handle requests")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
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
    // The upper limit is 2 to the 40th bytes, 1 TiB. The shifted one is 64 bits wide because
    // shifting a 32-bit int that far is undefined.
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
    std::string user, project, userDatabase;
    bool publisher = false;
    auto* addUsers = addUser->add_option("--users", usersFile, "Accounts file");
    // Narrower than databaseCheck: a "sqlite:" address is refused here, so a userDatabase that is
    // not empty means PostgreSQL further down.
    addUser->add_option("--database", userDatabase, "A PostgreSQL address whose database keeps the accounts")
        ->check([](const std::string& url) {
            return guide::server::ServerDatabase::IsPostgres(url)
                       ? std::string()
                       : std::string("accounts are kept in a users file or in PostgreSQL (postgresql://...)");
        })
        ->excludes(addUsers);
    addUser->add_option("--user", user, "User name")->required();
    addUser->add_option("--project", project, "Project directory name below projects/")->required();
    addUser->add_flag("--publisher", publisher,
                      "An editor's account that publishes new versions (guide-content publish), instead of "
                      "the edition's device account");
    platform::AddExamples(*addUser,
                          {"printf '%s\\n' \"$API_PASS\" | guide-server add-user --users server/users "
                           "--user ostrevanabbey --project ostrevanabbey"});

    auto* stats = app.add_subcommand("stats", "Print the statistics per project and day as CSV or JSON");
    StatsOptions statsOptions;
    auto* statsRoot =
        stats->add_option("--root", statsOptions.Root, "Server directory whose stats.db is read");
    auto* statsFile =
        stats->add_option("--stats", statsOptions.Stats, "Statistics SQLite file")->excludes(statsRoot);
    stats->add_option("--database", statsOptions.Database, "sqlite:FILE or a PostgreSQL address")
        ->check(databaseCheck)
        ->excludes(statsRoot)
        ->excludes(statsFile);
    stats->add_option("--project", statsOptions.Project, "Only this project (default: all)");
    stats->add_option("--from", statsOptions.From, "First day, YYYY-MM-DD (UTC)");
    stats->add_option("--to", statsOptions.To, "Last day, YYYY-MM-DD (UTC)");
    stats->add_option("--format", statsOptions.Format, "csv or json")
        ->check(CLI::IsMember({"csv", "json"}))
        ->capture_default_str();
    stats->add_flag("--items", statsOptions.Items, "One row per viewed POI or category and day");

    // A value is the exit code to leave with at once; the bound options are used only when there
    // is none.
    if (auto exit = platform::ParseCommandLine(app, argc, argv)) {
        return *exit;
    }
    // An excludes rule would be too strict: --users clashes with --database only if that is a
    // PostgreSQL address, and stays valid beside "sqlite:FILE". *serve tells whether this
    // subcommand was given.
    if (*serve && !serveOptions.Users.empty() &&
        guide::server::ServerDatabase::IsPostgres(serveOptions.Database)) {
        return platform::UsageError(*serve,
                                    serveUsers->get_name() + ": the accounts are in the PostgreSQL database");
    }
    // The excludes rules bar giving both sources but not giving neither, so that case is caught
    // here, and likewise for stats below.
    if (*addUser && usersFile.empty() && userDatabase.empty()) {
        return platform::UsageError(*addUser, "--users FILE or --database ADDRESS is required");
    }
    if (*stats && statsOptions.Root.empty() && statsOptions.Stats.empty() && statsOptions.Database.empty()) {
        return platform::UsageError(*stats, "--root, --stats or --database is required");
    }
    // http refers into serveOptions, so the timeouts must be set before serveOptions is moved into
    // Serve.
    http.RequestTimeout = Milliseconds(requestTimeout);
    http.IdleTimeout = Milliseconds(idleTimeout);
    try {
        if (*serve) {
            return Serve(std::move(serveOptions));
        }
        if (*stats) {
            return ExportStats(statsOptions);
        }
        // Read from standard input, the password does not show in the process list as an argument
        // would. At end of input it stays empty and is passed on like that.
        std::string password;
        std::getline(std::cin, password);
        // Lines from Windows end in "\r\n" and getline removes only the "\n"; the "\r" left over
        // would become part of the password.
        if (!password.empty() && password.back() == '\r') {
            password.pop_back();
        }
        const auto role =
            publisher ? guide::server::UserFile::Role::Publisher : guide::server::UserFile::Role::Device;
        if (userDatabase.empty()) {
            guide::server::UserFile::Put(usersFile, user, project, password, role);
        } else {
            // MakeAccount hashes the password first, so PutAccount is handed the hash and not the
            // plain text.
            auto database = guide::server::ServerDatabase::Open(userDatabase, 1);
            database.Accounts->PutAccount(
                guide::server::UserFile::MakeAccount(user, project, password, role));
        }
        std::cout << "guide-server: " << (publisher ? "publisher" : "device") << " account " << user
                  << " for project " << project << " written" << std::endl;
        return 0;
    } catch (const std::exception& e) {
        // Exceptions from all three commands end here, so a database that fails to open, say,
        // gives a log line and exit code 1 instead of an abort.
        platform::Log::Error(platform::FailureText("guide-server: ", e));
        return 1;
    }
}
