/*
 * Sends requests through Network to a scripted server on the loopback address and checks results,
 * errors, limits and cleanup. Two clocks are at work: the server answers in real time, while
 * requests advance and time limits run with simulated frames. RunUntilDone joins them by waiting
 * briefly for activity before it runs a frame; tests of time limits run simulated seconds without
 * such waits, so a minute passes quickly. A reply is a list of pieces, which may be delayed, and a
 * flag that keeps the connection open without an answer.
 */
#include "platform/net/Network.h"
#include "platform/net/SimReachability.h"
#include "platform/sim/SimPlatform.h"
#include "tests/platform/net/ScriptedServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace platform;
using testing_support::ScriptedServer;

namespace {

struct NetworkTest : ::testing::Test {
    SimPlatform sim;
    // Uses sim.Instance and must stay declared after sim, so that it is destroyed first.
    Network net{*sim.Instance, std::make_unique<SimReachability>()};

    // Frames of 1/60 s of simulated time with a short real wait each, so loopback answers arrive.
    bool RunUntilDone(const WebRequest& request, int maxFrames = 600) {
        // 600 frames are ten simulated seconds; a request that hangs makes the helper return false
        // instead of blocking the test.
        for (int i = 0; i < maxFrames && !request.IsDone(); ++i) {
            net.WaitForActivity(0.01);
            sim.RunFrames(1);
        }
        return request.IsDone();
    }
};

ScriptedServer::Reply Pieces(std::initializer_list<ScriptedServer::Piece> pieces) {
    return ScriptedServer::Reply{std::vector<ScriptedServer::Piece>(pieces)};
}

} // namespace

TEST_F(NetworkTest, GetSendsCustomHeadersAndFinishesOnlyInAFrame) {
    ScriptedServer server([](const auto&) { return ScriptedServer::Answer(200, "OK", "hello body"); });
    auto request = net.Get(server.Url("/a/b?x=1"), {{"X-Probe", "42"}});
    // Even if the server has answered by now, the request may not change before a frame runs.
    EXPECT_FALSE(request->IsDone());
    ASSERT_TRUE(RunUntilDone(*request));
    EXPECT_FALSE(request->HasError()) << request->Error();
    EXPECT_EQ(request->StatusCode(), 200);
    EXPECT_EQ(request->Text(), "hello body");
    EXPECT_EQ(request->BytesReceived(), 10u);
    EXPECT_EQ(request->ExpectedBytes(), 10u);
    EXPECT_EQ(request->Bytes().size(), 10u);
    auto seen = server.Received();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Method, "GET");
    EXPECT_EQ(seen[0].Target, "/a/b?x=1");
    EXPECT_EQ(seen[0].Header("X-Probe"), "42");
    // A finished request no longer counts as active, although the test still holds it.
    EXPECT_EQ(net.ActiveCount(), 0u);
}

TEST_F(NetworkTest, FormPostIsSentWholeWithItsLengthAndWithoutHandshake) {
    ScriptedServer server([](const auto&) { return ScriptedServer::Answer(200, "OK", "OK"); });
    // HTTP clients may ask for permission with Expect: 100-continue before sending a long body;
    // this one is long enough to make the check for that header meaningful.
    std::string longText(5000, 'x');
    auto request = net.PostForm(server.Url("/api/savestat"), {{"s", "POI,1|CATEGORY,2 ő"}, {"d", longText}},
                                {{"LoginToken", "Basic dTpw"}});
    ASSERT_TRUE(RunUntilDone(*request));
    EXPECT_EQ(request->Text(), "OK");
    auto seen = server.Received();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Method, "POST");
    EXPECT_EQ(seen[0].Body, "s=POI%2C1%7CCATEGORY%2C2+%C5%91&d=" + longText);
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].Header("Content-Length"), std::to_string(seen[0].Body.size()));
    EXPECT_EQ(seen[0].Header("LoginToken"), "Basic dTpw");
    // The length is known beforehand, so the body must not be sent in chunks.
    EXPECT_EQ(seen[0].Header("Transfer-Encoding"), "");
    EXPECT_EQ(seen[0].Header("Expect"), "");
}

TEST_F(NetworkTest, HttpErrorKeepsStatusAndBodyAndIsNoNetworkError) {
    ScriptedServer server(
        [](const auto&) { return ScriptedServer::Answer(404, "Not Found", "nothing here"); });
    auto request = net.Get(server.Url("/missing.zip"));
    ASSERT_TRUE(RunUntilDone(*request));
    // HasError covers both kinds of failure. Here the answer arrived whole, so it is an HTTP
    // error: the status line becomes the error text and the body stays readable.
    EXPECT_TRUE(request->HasError());
    EXPECT_TRUE(request->IsHttpError());
    EXPECT_FALSE(request->IsNetworkError());
    EXPECT_EQ(request->StatusCode(), 404);
    EXPECT_EQ(request->Error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(request->Text(), "nothing here");
}

TEST_F(NetworkTest, BrokenAnswersAreNetworkErrors) {
    struct Case {
        const char* Name;
        ScriptedServer::Reply Reply;
    };
    // The first case announces 1000 bytes and sends 9 before the connection closes. In the second,
    // the escape \x02 ends at the g, which is no hex digit.
    std::vector<Case> cases = {
        {"body shorter than announced",
         Pieces({{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly this"}})},
        {"not HTTP at all", Pieces({{"\x01\x02garbage without a status line\r\n\r\n"}})},
        {"closed before answering", Pieces({})},
    };
    for (auto& c : cases) {
        ScriptedServer server([&](const auto&) { return c.Reply; });
        auto request = net.Get(server.Url("/x"));
        ASSERT_TRUE(RunUntilDone(*request)) << c.Name;
        EXPECT_TRUE(request->IsNetworkError()) << c.Name;
        EXPECT_TRUE(request->HasError()) << c.Name;
        EXPECT_FALSE(request->Error().empty()) << c.Name;
    }
}

TEST_F(NetworkTest, RefusedConnectionAndMalformedAddress) {
    int closedPort = 0;
    {
        // The server lives only in this block. Its port was in use a moment ago and nobody listens
        // there afterwards, so a connection is refused.
        ScriptedServer gone([](const auto&) { return ScriptedServer::Answer(200, "OK", ""); });
        closedPort = gone.Port();
    }
    auto refused = net.Get("http://127.0.0.1:" + std::to_string(closedPort) + "/");
    ASSERT_TRUE(RunUntilDone(*refused));
    EXPECT_TRUE(refused->IsNetworkError());

    // No scheme and no host: the request fails inside Get, before a frame runs.
    auto malformed = net.Get("/only/a/path.zip");
    EXPECT_TRUE(malformed->IsDone()) << "a request that cannot start ends at once";
    EXPECT_TRUE(malformed->IsNetworkError());
    EXPECT_EQ(net.ActiveCount(), 0u);
}

TEST_F(NetworkTest, TimeLimitRunsOnThePlatformClock) {
    ScriptedServer server([](const auto&) { return ScriptedServer::Reply{{}, true}; });
    auto limited = net.PostForm(server.Url("/api/savestat"), {{"s", "x"}}, {}, 10);
    auto unlimited = net.Get(server.Url("/other"));
    // 9.5 s stays below the limit of 10 s and one more second passes it, at 10.5 s. The times
    // count from the sending of the request.
    sim.RunSeconds(9.5);
    EXPECT_FALSE(limited->IsDone());
    sim.RunSeconds(1);
    ASSERT_TRUE(limited->IsDone());
    EXPECT_TRUE(limited->TimedOut());
    EXPECT_TRUE(limited->IsNetworkError());
    EXPECT_EQ(limited->Error(), "Request timeout");
    sim.RunSeconds(60);
    // Without a limit the request still waits after 9.5 + 1 + 60 = 70.5 simulated seconds.
    EXPECT_FALSE(unlimited->IsDone());
}

// The stall limit ends a transfer that has stopped moving, however long it has run, and never one
// whose bytes keep coming.
TEST_F(NetworkTest, StallLimitEndsOnlyATransferThatStopsMoving) {
    // Forty single bytes, 15 ms apart, take at least 600 ms. That is longer than the limit of 0.5
    // s as a whole, while one gap is far below it.
    std::vector<ScriptedServer::Piece> moving{{"HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n"}};
    for (int i = 0; i < 40; ++i) {
        moving.push_back({"m", std::chrono::milliseconds(15)});
    }
    ScriptedServer server([&](const ScriptedServer::Request& r) {
        if (r.Target == "/moving") {
            return ScriptedServer::Reply{moving};
        }
        // Sends half of the body at once and the rest after 30 s of real time, long after the
        // simulated clock has passed the limit.
        return Pieces({{"HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n" + std::string(1000, 's')},
                       {std::string(1000, 's'), std::chrono::seconds(30)}});
    });
    WebRequestOptions options;
    options.StallLimitSeconds = 0.5;
    options.Url = server.Url("/moving");
    auto keepsMoving = net.Send(options);
    ASSERT_TRUE(RunUntilDone(*keepsMoving));
    EXPECT_FALSE(keepsMoving->HasError()) << keepsMoving->Error();
    EXPECT_EQ(keepsMoving->Text(), std::string(40, 'm'));

    options.StallLimitSeconds = 5;
    options.Url = server.Url("/stalls");
    auto stalls = net.Send(options);
    // The first half must have arrived before the clock is moved on, because the stall is measured
    // from the last data received.
    for (int i = 0; i < 600 && stalls->BytesReceived() == 0; ++i) {
        net.WaitForActivity(0.01);
        sim.RunFrames(1);
    }
    ASSERT_EQ(stalls->BytesReceived(), 1000u);
    // 4.5 s without data is within the limit of 5 s; the next second makes it 5.5 s and ends the
    // transfer.
    sim.RunSeconds(4.5);
    EXPECT_FALSE(stalls->IsDone());
    sim.RunSeconds(1);
    ASSERT_TRUE(stalls->IsDone());
    EXPECT_TRUE(stalls->TimedOut());
    EXPECT_TRUE(stalls->IsNetworkError());
    EXPECT_EQ(stalls->Error(), "Request stalled: no data arrived within the time limit");
}

TEST_F(NetworkTest, AbortAndDroppingTheLastReferenceEndTheTransfer) {
    ScriptedServer server([](const auto&) { return ScriptedServer::Reply{{}, true}; });
    auto request = net.Get(server.Url("/slow"));
    auto dropped = net.Get(server.Url("/dropped"));
    sim.RunFrames(3);
    EXPECT_EQ(net.ActiveCount(), 2u);
    // Abort takes effect within the call, without a frame.
    request->Abort();
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->WasAborted());
    EXPECT_TRUE(request->IsNetworkError());
    // The test held the only owning reference, so the transfer ends here and leaves the active
    // count at once.
    dropped.reset();
    EXPECT_EQ(net.ActiveCount(), 0u);
    // Runs the service on after both transfers are gone, to show that it no longer touches them.
    sim.RunFrames(2);
}

TEST_F(NetworkTest, BytesReceivedGrowsWhileTheBodyArrives) {
    std::string first(20000, 'a');
    std::string second(30000, 'b');
    ScriptedServer server([&](const auto&) {
        return Pieces({{"HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n" + first},
                       {second, std::chrono::milliseconds(300)}});
    });
    auto request = net.Get(server.Url("/archive.zip"));
    std::uint64_t partial = 0;
    // Written out instead of RunUntilDone to look at the count between frames. The pause of 300 ms
    // spans many frames, in which the count rests at 20000.
    for (int i = 0; i < 600 && !request->IsDone(); ++i) {
        net.WaitForActivity(0.01);
        sim.RunFrames(1);
        if (!request->IsDone() && request->BytesReceived() > 0) {
            partial = request->BytesReceived();
        }
    }
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(partial, 20000u);
    EXPECT_EQ(request->ExpectedBytes(), 50000u);
    EXPECT_EQ(request->Text(), first + second);
    // Hands the body over to the caller, so the request itself is left with no bytes.
    std::string taken = request->TakeBody();
    EXPECT_EQ(taken.size(), 50000u);
    EXPECT_EQ(request->BytesReceived(), 0u);
}

TEST_F(NetworkTest, FileAddressesGoThroughTheSameMachinery) {
    testing_support::TempDir dir;
    // The length is given because the text contains a zero byte: 3 + 1 + 4 = 8. Without it the
    // string would end after pic.
    std::string bytes("pic\0ture", 8);
    std::ofstream(dir / "a b.png", std::ios::binary) << bytes;
    // The address is percent-encoded, so %20 must find the file with a space in its name.
    auto present = net.Get("file://" + (dir / "a%20b.png").string());
    auto missing = net.Get("file://" + (dir / "missing.png").string());
    ASSERT_TRUE(RunUntilDone(*present));
    ASSERT_TRUE(RunUntilDone(*missing));
    EXPECT_FALSE(present->HasError()) << present->Error();
    EXPECT_EQ(present->Text(), bytes);
    // A file has no HTTP status, so the code stays 0 even on success.
    EXPECT_EQ(present->StatusCode(), 0);
    EXPECT_TRUE(missing->IsNetworkError());
}

TEST_F(NetworkTest, PendingRequestsEndWhenTheServiceEnds) {
    ScriptedServer server([](const auto&) { return ScriptedServer::Reply{{}, true}; });
    std::shared_ptr<WebRequest> request;
    {
        // While it lives, the inner service is the current one; when it ends, the outer one is
        // current again.
        Network inner(*sim.Instance, std::make_unique<SimReachability>(NetworkState::Offline));
        EXPECT_EQ(&Network::Current(), &inner);
        EXPECT_FALSE(Network::Current().IsOnline());
        // Kept beyond the block on purpose: the service must finish the pending request as it is
        // destroyed, so that the holder does not wait forever.
        request = inner.Get(server.Url("/x"));
    }
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_EQ(&Network::Current(), &net);
    EXPECT_TRUE(Network::Current().IsOnline());
}
