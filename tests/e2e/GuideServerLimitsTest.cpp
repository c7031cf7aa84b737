/*
 * Checks how guide-server behaves at its edges: malformed HTTP framing, control characters in the
 * log, bad options, a failing write of the users file, and clients that are slow or silent. The
 * fixture prepares one account and one small archive but does not start the server, so each test
 * picks its own options or runs the program without serving. Raw sockets send bytes that an HTTP
 * library would refuse to produce and can come from chosen loopback addresses. The time checks
 * compare a steady clock with the one-second timeouts given at start, with some slack.
 */
#include "platform/core/Hash.h"
#include "platform/net/FormEncoding.h"
#include "tests/e2e/GuideServerProcess.h"
#include "tests/e2e/RawClient.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace testing_support;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Whether a request from that address is answered 200 within the time: a cut connection may
// linger a moment before its place is free.
bool ServedWithin(int port, const std::string& from, std::chrono::milliseconds limit) {
    // The limit is looked at only between tries. One try can wait up to five seconds for its
    // answer, so the call may last longer than asked.
    auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        // A new connection for each try, since one that was turned away is of no further use.
        RawClient client(port, from);
        client.Send("GET /files/museum/2/a.zip HTTP/1.1\r\n\r\n");
        if (StatusOf(client.ReadAnswer(5s)) == 200) {
            return true;
        }
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// The server is a member, so each test has a fresh root directory and process, and its destructor
// stops whatever the test started.
class GuideServerLimitsTest : public ::testing::Test {
protected:
    static constexpr const char* Password = "c0ffeec0ffeec0ffeec0ffeec0ffee00";
    GuideServerProcess server;

    void SetUp() override {
        server.AddUser("editor", "museum", Password);
        server.AddArchive("museum", 2, "a.zip", {{"x.txt", "x"}});
    }

    static std::string Token() {
        // One header line without its line end; the caller adds the CRLF.
        return "LoginToken: Basic " + platform::Base64Encode(std::string("editor:") + Password);
    }
};

} // namespace

TEST_F(GuideServerLimitsTest, FramingIsStrictAndARefusalEndsTheConnection) {
    server.Start();
    const std::string post = "POST /api/checkversion HTTP/1.1\r\nHost: x\r\n";
    // Ends after the Host line and without the blank line, so that a case can append more headers
    // before closing the head.
    const std::string get = "GET /files/museum/2/a.zip HTTP/1.1\r\nHost: x\r\n";
    // A refused request is never followed into the bytes behind it: this one would be answered.
    const std::string smuggled = get + "\r\n";
    struct Case {
        std::string Request;
        int Status;
    };
    // "version=1" is nine bytes, so a length of 9 covers it exactly and the wrong spellings differ
    // in the header alone. The value with a zero byte needs its explicit length of 14, or the
    // string would end at that byte. The sound POST requests expect 401 and not 200 because they
    // carry no login token: reaching the account check proves that the framing was accepted.
    const Case cases[] = {
        {post + "Content-Length: +9\r\n\r\nversion=1" + smuggled, 400},
        {post + "Content-Length: -9\r\n\r\n" + smuggled, 400},
        {post + "Content-Length: 0x9\r\n\r\nversion=1" + smuggled, 400},
        {post + "Content-Length: 9 9\r\n\r\nversion=1" + smuggled, 400},
        {post + "Content-Length: 9\r\nContent-Length: 10\r\n\r\nversion=1" + smuggled, 400},
        {post + "Content-Length: 9, 10\r\n\r\nversion=1" + smuggled, 400},
        {post + "Content-Length: 99999999999999999999\r\n\r\n" + smuggled, 400},
        {post + "Transfer-Encoding: chunked\r\n\r\n9\r\nversion=1\r\n0\r\n\r\n" + smuggled, 501},
        {post + "Transfer-Encoding: gzip\r\n\r\n" + smuggled, 501},
        {post + "Transfer-Encoding :chunked\r\n\r\n" + smuggled, 400},
        {post + "Content-Length: 9\r\nTransfer-Encoding: chunked\r\n\r\nversion=1" + smuggled, 400},
        {post + "Content-Length: 9\r\n Folded: x\r\n\r\nversion=1" + smuggled, 400},
        {post + "No colon here\r\n\r\n" + smuggled, 400},
        {post + "Bad\x01Name: x\r\n\r\n" + smuggled, 400},
        {post + std::string("Value: a\0b\r\n\r\n", 14) + smuggled, 400},
        {"GET /files/museum/2/a.zip HTTP/1.1\nHost: x\r\n\r\n" + smuggled, 400},
        {"GET /files/museum/2/a b.zip HTTP/1.1\r\n\r\n" + smuggled, 400},
        {"GET /files/museum/2/a.zip HTTP/2.0\r\n\r\n" + smuggled, 400},
        {"GET /files/%zz HTTP/1.1\r\n\r\n" + smuggled, 400},
        {"GET files HTTP/1.1\r\n\r\n" + smuggled, 400},
        {"G(T /files/museum/2/a.zip HTTP/1.1\r\n\r\n" + smuggled, 400},
        // Framing that is sound: equal lengths, blanks around the value, a blank line first.
        {post + "Content-Length: 9\r\nContent-Length: 9\r\n\r\nversion=1", 401},
        {post + "Content-Length: 9, 9\r\n\r\nversion=1", 401},
        {get + "Content-Length:  0 \r\n\r\n", 200},
        {"\r\n" + get + "\r\n", 200},
    };
    for (const auto& c : cases) {
        // Each case gets its own connection, so a refusal cannot disturb the next one.
        RawClient client(server.Port());
        ASSERT_TRUE(client.Send(c.Request));
        std::string answer = client.ReadAnswer(5s);
        EXPECT_EQ(StatusOf(answer), c.Status) << c.Request << "\n" << answer;
        // Only the framing refusals must close the connection. Reading until it closes would also
        // catch a second answer, which is what the valid GET appended to these requests would
        // produce.
        if (c.Status != 200 && c.Status != 401) {
            EXPECT_EQ(client.ReadUntilClosed(5s), "") << "nothing after the refusal: " << c.Request;
        }
    }

    // Requests sent back to back on one connection are answered in order.
    RawClient client(server.Port());
    // All three requests leave in one write. The 404 in the middle must not end the connection,
    // and the last request asks for the close that is checked at the end.
    ASSERT_TRUE(client.Send(get + "\r\n" + "GET /files/museum/2/none.zip HTTP/1.1\r\n\r\n" + get +
                            "Connection: close\r\n\r\n"));
    EXPECT_EQ(StatusOf(client.ReadAnswer(5s)), 200);
    EXPECT_EQ(StatusOf(client.ReadAnswer(5s)), 404);
    EXPECT_EQ(StatusOf(client.ReadAnswer(5s)), 200);
    EXPECT_TRUE(client.ClosedWithin(5s));
}

TEST_F(GuideServerLimitsTest, TheAccessLogEscapesControlCharacters) {
    // Passing true leaves out --quiet and sends the server's error stream to the log file read
    // below.
    server.Start(true);
    const std::string forged = "[info] guide-server: GET /forged -> 200";
    // %0d%0a decodes to a line break. Written raw, it would make the rest of the path look like a
    // log line of its own.
    EXPECT_EQ(server.Send("GET", "/files/x%0d%0a" + platform::FormEscape(forged)).Status, 404);
    // Covers an escape character, a tab, a backslash and the two UTF-8 bytes of the control
    // character U+0085. The backslash has to be escaped too, or a path that contains the text \x0d
    // would look the same as an escaped carriage return.
    EXPECT_EQ(server.Send("GET", "/files/%1b[31mred%09tab%5c%c2%85").Status, 404);
    // The process has to end before the file is read, so that the log is complete.
    server.Stop();
    std::string log = ReadFile(server.AccessLog());
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 tests only the start of the line. The forged text may well appear
        // further along, behind the escaped line break.
        EXPECT_NE(line.rfind("[info] guide-server: GET /forged", 0), 0u) << "a forged line: " << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
    }
    EXPECT_NE(log.find("GET /files/x\\x0d\\x0a[info]"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /files/\\x1b[31mred\\x09tab\\x5c\\xc2\\x85 -> 404"), std::string::npos) << log;
}

TEST_F(GuideServerLimitsTest, OptionsOutsideTheirRangeOrOfTheWrongTypeAreUsageErrors) {
    struct Case {
        std::vector<std::string> Options;
        std::string Message;
    };
    const Case cases[] = {
        {{"--port", "99999"}, "--port: Value 99999 not in range 0 to 65535"},
        {{"--port", "65536"}, "not in range"},
        {{"--port", "-1"}, "not in range"},
        {{"--port", "http"}, "--port"},
        {{"--request-timeout", "0"}, "--request-timeout"},
        {{"--request-timeout", "ten"}, "--request-timeout"},
        {{"--max-connections-per-address", "0"}, "--max-connections-per-address"},
        {{"--max-stat-bytes", "-5"}, "--max-stat-bytes"},
    };
    // Each option is added to an otherwise complete serve command, so the option is the only thing
    // to complain about. Were it accepted, the server would run on until RunProgram kills it after
    // about ten seconds.
    for (const auto& c : cases) {
        std::vector<std::string> args = {"serve", "--root", server.Root().string()};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        auto run = GuideServerProcess::RunProgram(args);
        EXPECT_EQ(run.ExitCode, 2) << c.Options[0] << " " << c.Options[1] << "\n" << run.All();
        EXPECT_NE(run.All().find(c.Message), std::string::npos) << run.All();
        EXPECT_EQ(run.All().find("listening"), std::string::npos) << run.All();
    }
}

TEST_F(GuideServerLimitsTest, TheUsersFileIsNeverReadableByOthers) {
    fs::path users = server.Root() / "users";
    // RunProgram clears the umask in the child, so the narrow permissions checked below must come
    // from the program itself and not from the environment of the test.
    auto added = GuideServerProcess::RunProgram(
        {"add-user", "--users", users.string(), "--user", "second", "--project", "museum"}, "a-password\n");
    ASSERT_EQ(added.ExitCode, 0) << added.All();
    // The mask leaves only the nine permission bits, so this compares with exactly 0600.
    EXPECT_EQ(fs::status(users).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // A write that fails halfway (here: past a file-size limit) leaves the old file and no
    // copy beside it.
    {
        std::ofstream out(users, std::ios::app);
        // Eighty lines of about 132 bytes make some 10,500 bytes. Rewriting the file therefore
        // runs into the 4096-byte limit partway through, not at the first or last byte.
        for (int i = 0; i < 80; ++i) {
            out << "user" << i << " museum pbkdf2-sha256$10000$00112233445566778899aabbccddeeff$"
                << std::string(64, 'a') << "\n";
        }
    }
    // Read after the block above has closed the stream, otherwise buffered lines could be missing.
    std::string before = ReadFile(users);
    auto failed = GuideServerProcess::RunProgram(
        {"add-user", "--users", users.string(), "--user", "third", "--project", "museum"}, "b-password\n",
        4096);
    EXPECT_EQ(failed.ExitCode, 1) << failed.All();
    EXPECT_NE(failed.All().find("Cannot write"), std::string::npos) << failed.All();
    EXPECT_EQ(ReadFile(users), before);
    // A leftover temporary copy would show up here. The server was never started in this test, so
    // there is no port file to allow for.
    for (const auto& entry : fs::directory_iterator(server.Root())) {
        EXPECT_TRUE(entry.path().filename() == "users" || entry.path().filename() == "projects")
            << entry.path();
    }
}

TEST_F(GuideServerLimitsTest, SlowClientsAreCutAtTheDeadlineAndNeverLockOthersOut) {
    // Four connections per address is exactly what the loop below opens from each, so one more
    // must be refused.
    server.Start(false,
                 {"--request-timeout", "1", "--idle-timeout", "1", "--max-connections-per-address", "4"});
    // 256 clients from 64 addresses, four each: half never finish their head, half their body.
    struct Slow {
        std::unique_ptr<RawClient> Client;
        Clock::time_point Began;
        // Empty while the connection is still open; otherwise the time from connecting to the
        // moment the test noticed the close.
        std::optional<Clock::duration> ClosedAfter;
    };
    std::vector<Slow> slow;
    for (int a = 0; a < 64; ++a) {
        // Linux treats the whole 127 block as loopback, so these sender addresses need no setup.
        std::string address = "127.0.1." + std::to_string(a + 1);
        for (int i = 0; i < 4; ++i) {
            // The braces evaluate from left to right, so the clock is read after connecting. The
            // server may have started counting a little earlier, which is why the check below
            // accepts 900 ms for a one-second deadline.
            Slow s{std::make_unique<RawClient>(server.Port(), address), Clock::now(), std::nullopt};
            ASSERT_TRUE(s.Client->Connected());
            // Odd clients stop inside the request line. Even ones send a complete head with a
            // valid token and announce 100 bytes, of which "s=" supplies two.
            s.Client->Send(i % 2 ? "GET /files/mus"
                                 : "POST /api/savestat HTTP/1.1\r\n" + Token() +
                                       "\r\nContent-Length: 100\r\n\r\ns=");
            slow.push_back(std::move(s));
        }
    }
    // A fifth client from a busy address (the last one, whose four are surely still there) is
    // turned away at once.
    RawClient fifth(server.Port(), "127.0.1.64");
    fifth.Send("GET /files/museum/2/a.zip HTTP/1.1\r\n\r\n");
    EXPECT_EQ(StatusOf(fifth.ReadAnswer(5s)), 503);
    // Everyone else is served meanwhile.
    for (int i = 0; i < 5; ++i) {
        // These requests come from the default loopback address, which holds none of the slow
        // connections.
        EXPECT_EQ(server.Send("GET", "/files/museum/2/a.zip").Status, 200);
    }

    // The slow clients go on sending a byte now and then; the server cuts each at its deadline.
    auto until = Clock::now() + 10s;
    size_t open = slow.size();
    while (open > 0 && Clock::now() < until) {
        for (auto& s : slow) {
            if (s.ClosedAfter) {
                continue;
            }
            // The extra bytes show that activity does not extend the deadline. With a pause of 50
            // ms per round, about 20 bytes go out in a second, far fewer than the 98 missing from
            // a body, and an "x" never ends a request line. A failed send counts as closed as
            // well.
            if (s.Client->ClosedWithin(0ms) || !s.Client->Send("x")) {
                s.ClosedAfter = Clock::now() - s.Began;
                --open;
            }
        }
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(open, 0u) << "slow clients still connected after ten seconds";
    for (const auto& s : slow) {
        // Clients that were never cut have no time to check; the count above already reports them.
        if (s.ClosedAfter) {
            EXPECT_GE(*s.ClosedAfter, 900ms) << "cut before its deadline";
        }
    }
    // The addresses are free again.
    EXPECT_TRUE(ServedWithin(server.Port(), "127.0.1.1", 5s));
}

TEST_F(GuideServerLimitsTest, QuietConnectionsCloseAndTheConnectionCapHoldsOnlyUntilTheDeadline) {
    // The cap of six counts all addresses together, so the quiet clients below each use their own.
    server.Start(false, {"--request-timeout", "1", "--idle-timeout", "1", "--max-connections", "6"});
    // A kept-alive connection that asks nothing more is closed after the idle time.
    {
        RawClient client(server.Port(), "127.0.0.3");
        client.Send("GET /files/museum/2/a.zip HTTP/1.1\r\n\r\n");
        EXPECT_EQ(StatusOf(client.ReadAnswer(5s)), 200);
        // Started once the answer has arrived, slightly after the server began to count, hence 800
        // ms instead of a full second.
        auto began = Clock::now();
        EXPECT_TRUE(client.ClosedWithin(6s));
        EXPECT_GE(Clock::now() - began, 800ms);
    }
    // Six connections that say nothing fill the server; a seventh is refused until they are cut.
    std::vector<std::unique_ptr<RawClient>> quiet;
    for (int i = 0; i < 6; ++i) {
        quiet.push_back(std::make_unique<RawClient>(server.Port(), "127.0.2." + std::to_string(i + 1)));
    }
    // Gives the server time to take in all six connections before the seventh comes.
    std::this_thread::sleep_for(100ms);
    {
        RawClient seventh(server.Port(), "127.0.0.7");
        seventh.Send("GET /files/museum/2/a.zip HTTP/1.1\r\n\r\n");
        EXPECT_EQ(StatusOf(seventh.ReadAnswer(5s)), 503);
    }
    for (auto& client : quiet) {
        std::string answer = client->ReadUntilClosed(6s);
        // Not a byte was sent on these connections, yet each gets a 408 answer before it is
        // closed.
        EXPECT_EQ(StatusOf(answer), 408) << answer;
    }
    EXPECT_TRUE(ServedWithin(server.Port(), "127.0.0.7", 5s));
}
