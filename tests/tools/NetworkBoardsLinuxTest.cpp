// ledboard on the network, through real runs on a private X server: what an HTTP client or an
// MQTT broker sends is what the window shows, pixel for pixel as quorventa renders it; bad
// requests and payloads are refused one line each while the board goes on; off loopback a token
// is needed; a broker that goes away and comes back is followed. HTTP goes through curl, MQTT
// through Debian's mosquitto and its clients, all on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <quorventa/Graphics.hpp>

#include "MqttBroker.hpp"
#include "QuorventaCommand.hpp"
#include "Waiting.hpp"
#include "XDisplay.hpp"

namespace QvTest {

namespace {

// The options are shared by the ledboard under test and by the quorventa render that Shows
// compares it with. A change here reaches both; an option given to one side that alters the
// picture makes SamePixels fail.
const std::vector<std::string> StillBoard{"--still", "--led-size", "4", "--columns", "60"};

// Status is the number curl printed, and 0 when there was no HTTP reply, since curl then prints
// 000. A board that is not listening yet therefore looks like an ordinary mismatch to a polling
// caller.
struct TReply {
    int Status = 0;
    std::string Body;
    std::string Headers;
};

// The sizes are compared first, so the loops read inside both bitmaps and a window of another size
// counts as different, even if the shared area agrees.
bool SamePixels(Graphics::TBitmap& actual, Graphics::TBitmap& expected)
{
    if (actual.GetWidth() != expected.GetWidth() || actual.GetHeight() != expected.GetHeight()) return false;
    for (int y = 0; y < actual.GetHeight(); ++y)
        for (int x = 0; x < actual.GetWidth(); ++x)
            if (actual.GetCanvas()->GetPixel(x, y) != expected.GetCanvas()->GetPixel(x, y)) return false;
    return true;
}

class NetworkBoardsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from this method at once, so port stays 0, and GoogleTest does not
        // run the test body.
        if (!server.Started()) GTEST_SKIP() << "no X server: " << server.Reason();
        // The port is chosen before ledboard starts because the tests put it into ledboard's own
        // options as well as into Url.
        port = FreeLoopbackPort();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    // Starts ledboard showing text with the options and gives its window.
    std::string Start(const std::vector<std::string>& options, const std::string& text)
    {
        // The text goes last, after the options, as the program's argument. It is also the start
        // of the window title searched for below, so the window of a board started with
        // "Quorventa" is found as "Quorventa - ledboard". An empty result means no window was
        // found, which the tests assert against before they go on.
        board = std::make_unique<TXProgram>(server.Display(), QV_LEDBOARD, Args(options, {text}));
        return FindWindow(server.Display(), text + " - ledboard", std::chrono::seconds(20));
    }

    // One request through curl; a body is sent as text/plain unless the extra arguments say otherwise.
    TReply Request(const std::string& method, const std::string& path, const std::optional<std::string>& body = {},
                   const std::vector<std::string>& extra = {})
    {
        // Body and headers go to files so that the status code is all curl writes to standard
        // output, where it can be parsed as a number.
        std::vector<std::string> args{
            "-s",   "-o", folder.File("reply"),      "-D", folder.File("headers"), "-w", "%{http_code}", "-X",
            method, "-H", "Content-Type: text/plain"};
        // An absent body and an empty one differ: without a value no data option is passed at all.
        // The bytes travel through a file and --data-binary, which keeps newlines and invalid
        // UTF-8 as they are, so a case such as "\xff\xfe" reaches the board unchanged.
        if (body) args = Args(args, {"--data-binary", "@" + folder.Write("body", *body)});
        const TProgramRun run = RunProgram("/usr/bin/curl", Args(Args(args, extra), {Url(path)}));
        return {std::atoi(run.Output.c_str()), folder.Read("reply"), folder.Read("headers")};
    }

    // The expected picture is rendered once, then the window is captured again and again until it
    // matches or Eventually gives up. The window must belong to a board started with StillBoard,
    // or the sizes and pixels cannot agree.
    bool Shows(const std::string& window, const std::string& text)
    {
        const std::string file = folder.File("expected.png");
        const TProgramRun run = RunQuorventa(Args({"render", "--out", file}, Args(StillBoard, {text})));
        EXPECT_EQ(run.ExitCode, 0) << run.Errors;
        Graphics::TBitmap expected;
        expected.LoadFromFile(file);
        return Eventually([&] {
            Graphics::TBitmap shown;
            std::string error;
            // A failed screenshot only counts as "not yet": its error text is dropped and the next
            // look tries again.
            return Screenshot(server.Display(), window, shown, error) && SamePixels(shown, expected);
        });
    }

    // Besides checking the text, this is how the tests wait for the HTTP side to come up, as the
    // window may exist before the port answers. It sends no token, so it cannot succeed on a board
    // that demands one.
    bool Answers(const std::string& text)
    {
        return Eventually([&] {
            const TReply reply = Request("GET", "/text");
            // The status is checked too, so an error reply cannot pass for the board's text.
            return reply.Status == 200 && reply.Body == text;
        });
    }

    TXServer server;
    TScratchFolder folder;
    int port = 0;
    // Declared last, so it is destroyed first: the ledboard process object goes before the folder
    // with its token file and before the X server it draws on.
    std::unique_ptr<TXProgram> board;
};

TEST_F(NetworkBoardsTest, APutTextIsShownAsQuorventaRendersItAndGetTextAnswersIt)
{
    const std::string window = Start(Args(StillBoard, {"--listen", "127.0.0.1:" + std::to_string(port)}), "Quorventa");
    ASSERT_FALSE(window.empty()) << board->Errors();
    ASSERT_TRUE(Answers("Quorventa")) << board->Errors();
    EXPECT_EQ(Request("PUT", "/text", "Hello").Status, 204);
    EXPECT_TRUE(Shows(window, "Hello"));
    EXPECT_EQ(Request("GET", "/text").Body, "Hello");
    // Two texts are sent back to back without waiting for the first to appear; the window has to
    // end up showing the second, sent with now=1.
    EXPECT_EQ(Request("PUT", "/text", "Board", {}).Status, 204);
    EXPECT_EQ(Request("PUT", "/text?now=1", "Now").Status, 204);
    EXPECT_TRUE(Shows(window, "Now"));
    const TReply picture = Request("GET", "/board.png");
    EXPECT_EQ(picture.Status, 200);
    // A PNG file begins with the byte 0x89 and the letters PNG. The failure message is cut to 16
    // bytes so that it does not print the whole picture.
    EXPECT_TRUE(picture.Body.starts_with("\x89PNG")) << picture.Body.substr(0, 16);
    ASSERT_TRUE(PressKeys(server.Display(), window, {"q"}));
    // The exit is awaited before standard error is checked, so a message printed while closing is
    // caught as well.
    EXPECT_EQ(board->Wait(std::chrono::seconds(20)), 0);
    EXPECT_TRUE(board->Errors().empty()) << board->Errors();
}

TEST_F(NetworkBoardsTest, EachBadRequestGetsItsStatusAndOneLineAndTheBoardGoesOn)
{
    // Windows-1252, so that a character the board cannot show is one of the cases.
    const std::string window =
        Start(Args(StillBoard, {"--code-page", "1252", "--listen", std::to_string(port)}), "Quorventa");
    ASSERT_FALSE(window.empty()) << board->Errors();
    ASSERT_TRUE(Answers("Quorventa")) << board->Errors();
    // Status and Line are compared exactly. Several cases sit just past a limit: 65537 bytes is 64
    // * 1024 + 1, and 60001 is one over 60000. The bytes E4 B8 AD are valid UTF-8 for U+4E2D, so
    // that case passes the encoding check that stops FF FE with 400 and fails later, with 422, for
    // lack of a Windows-1252 form. The header "Content-Length:" with no value tells curl to leave
    // that header out.
    const struct {
        std::string Method;
        std::string Path;
        std::optional<std::string> Body;
        std::vector<std::string> Extra;
        int Status;
        std::string Line;
    } cases[] = {
        {"PUT", "/text", "\xff\xfe", {}, 400, "the body is not UTF-8\n"},
        {"PUT", "/text?later=1", "x", {}, 400, "the query argument 'later' is not one of the API's\n"},
        {"PUT", "/interval", "soon", {}, 400, "the interval 'soon' is not a whole number of milliseconds\n"},
        {"GET", "/nothing", {}, {}, 404, "'/nothing' is not in the API; see /\n"},
        {"DELETE", "/text", {}, {}, 405, "DELETE is not for /text; GET, HEAD, PUT are\n"},
        {"PUT",
         "/text",
         "x",
         {"-H", "Transfer-Encoding: chunked"},
         411,
         "a body needs Content-Length, not Transfer-Encoding\n"},
        {"PUT", "/text", {}, {"-H", "Content-Length:"}, 411, "a body needs Content-Length\n"},
        {"PUT",
         "/text",
         std::string(65537, 'a'),
         {},
         413,
         "a body of 65537 bytes is over the 64 KiB a text may have\n"},
        {"PUT",
         "/text",
         "x",
         {"-H", "Content-Type: application/json"},
         415,
         "the body must be text/plain in UTF-8, not application/json\n"},
        {"PUT", "/text", "\xe4\xb8\xad", {}, 422, "Character U+4E2D has no Windows-1252 form\n"},
        {"PUT", "/interval", "60001", {}, 422, "the interval 60001 ms is outside 0 to 60000\n"},
    };
    for (const auto& test : cases) {
        const TReply reply = Request(test.Method, test.Path, test.Body, test.Extra);
        EXPECT_EQ(reply.Status, test.Status) << test.Method << " " << test.Path;
        EXPECT_EQ(reply.Body, test.Line) << test.Method << " " << test.Path;
        // A 405 reply must also say which methods the path takes; the closing \r\n in the search
        // makes sure the list ends there.
        if (test.Status == 405) {
            EXPECT_NE(reply.Headers.find("Allow: GET, HEAD, PUT\r\n"), std::string::npos);
        }
        // Asked after each case, so a refused request that changed the text anyway is reported
        // with the case that did it.
        EXPECT_EQ(Request("GET", "/text").Body, "Quorventa") << "after " << test.Method << " " << test.Path;
    }
    // One client past its burst, then served again a moment later.
    std::vector<std::string> many{"-s", "-o", "/dev/null", "-w", "%{http_code}\\n"};
    // One curl process fetches all 60 addresses, far faster than a new process for each would. A
    // single 429 among the replies is enough, so the test does not depend on the exact size of the
    // burst.
    for (int i = 0; i < 60; ++i) many.push_back(Url("/text"));
    const TProgramRun burst = RunProgram("/usr/bin/curl", many);
    EXPECT_NE(burst.Output.find("429"), std::string::npos) << burst.Output;
    // Answers keeps asking, so replies of 429 are tolerated until the board serves this client
    // again.
    EXPECT_TRUE(Answers("Quorventa"));
    EXPECT_TRUE(Shows(window, "Quorventa"));
    // The refusals belong in the HTTP replies; the board's own standard error must stay empty
    // through all of them.
    EXPECT_TRUE(board->Errors().empty()) << board->Errors();
}

TEST_F(NetworkBoardsTest, OffLoopbackATokenIsNeededAndComparedAndNeverPrinted)
{
    const std::string everywhere = "0.0.0.0:" + std::to_string(port);
    const TProgramRun refused = RunProgram(QV_LEDBOARD, Args(StillBoard, {"--listen", everywhere, "Quorventa"}));
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_EQ(refused.Errors, "ledboard: --listen: " + everywhere +
                                  " is off loopback: clients there need a bearer token, given with --token FILE\n");

    const std::string secret = "s3cret-token-of-the-test";
    // The file ends in a newline but the header sent below does not contain one, so the 200
    // further down also shows that the line end is not taken as part of the token.
    const std::string token = folder.Write("token", secret + "\n");
    const std::string window = Start(Args(StillBoard, {"--listen", everywhere, "--token", token}), "Quorventa");
    ASSERT_FALSE(window.empty()) << board->Errors();
    // Here 401 is the sign that the board is listening: a request without a token gets no 200 to
    // wait for.
    ASSERT_TRUE(Eventually([&] { return Request("GET", "/text").Status == 401; })) << board->Errors();
    EXPECT_EQ(Request("GET", "/text", {}, {"-H", "Authorization: Bearer wrong"}).Status, 401);
    // The right token with one character more must fail too, which a comparison of only the
    // leading characters would let through.
    EXPECT_EQ(Request("GET", "/text", {}, {"-H", "Authorization: Bearer " + secret + "x"}).Status, 401);
    const TReply allowed = Request("GET", "/text", {}, {"-H", "Authorization: Bearer " + secret});
    EXPECT_EQ(allowed.Status, 200);
    EXPECT_EQ(allowed.Body, "Quorventa");
    // Checked after refused and accepted requests alike, so a message printed for either would be
    // seen.
    EXPECT_EQ(board->Errors().find(secret), std::string::npos);
    EXPECT_EQ(board->Output().find(secret), std::string::npos);
}

TEST_F(NetworkBoardsTest, ARequestNotWholeWithinTenSecondsIsDropped)
{
    const std::string window = Start(Args(StillBoard, {"--listen", std::to_string(port)}), "Quorventa");
    ASSERT_FALSE(window.empty()) << board->Errors();
    ASSERT_TRUE(Answers("Quorventa"));
    // A header a byte a second: curl's own timeout of 30 s tells a dropped request from a served one.
    const auto start = std::chrono::steady_clock::now();
    // curl's telnet mode passes the bytes on as they come. The X's never end in a line break, so
    // the request stays incomplete for as long as they flow. When the board closes the connection
    // curl ends, and the loop stops at its next write, about a second later. Without a drop the
    // loop alone would take 25 seconds.
    const TProgramRun slow = RunProgram(
        "/bin/sh", {"-c",
                    "(printf 'GET /text HTTP/1.1\\r\\n'; for i in $(seq 25); do printf 'X'; sleep 1; done) | "
                    "curl -s -m 30 telnet://127.0.0.1:" +
                        std::to_string(port) + " >/dev/null; echo done"});
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A drop at ten seconds ends the run at about eleven. The lower bound catches a connection
    // closed too early, the upper one a connection that was not dropped.
    EXPECT_GE(seconds, 9.0);
    EXPECT_LT(seconds, 20.0) << slow.Output << slow.Errors;
    EXPECT_TRUE(Answers("Quorventa"));
}

// Adds a broker to the HTTP fixture, so a text can be sent over MQTT and read back with GET /text.
class BrokerBoardsTest : public NetworkBoardsTest {
protected:
    void SetUp() override
    {
        NetworkBoardsTest::SetUp();
        // A skip in the base SetUp returns only from that method, so it has to be asked for here
        // before going on.
        if (IsSkipped()) return;
        if (!broker.Reason().empty()) GTEST_SKIP() << broker.Reason();
    }

    // The payload goes through a file, so 65537 bytes or a lone 0xFF byte need not fit on a
    // command line. A retained message is kept by the broker for clients that subscribe later. The
    // ASSERT leaves only this method; the calling test carries on with the failure recorded.
    void Publish(const std::string& topic, const std::string& payload, bool retained = false)
    {
        std::vector<std::string> args{"-h", "127.0.0.1", "-p", std::to_string(broker.Port()),
                                      "-t", topic,       "-f", folder.Write("payload", payload)};
        if (retained) args.push_back("-r");
        const TProgramRun run = RunProgram("/usr/bin/mosquitto_pub", args);
        ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    }

    std::vector<std::string> BoardOptions(const std::vector<std::string>& more = {})
    {
        return Args(
            Args(StillBoard, {"--mqtt", broker.Url(), "--topic", "signs/hall", "--listen", std::to_string(port)}),
            more);
    }

    // As a member of the derived class it is created after the base's members and destroyed before
    // them, so at the end of a test the broker goes before the board.
    TMqttBroker broker;
};

TEST_F(BrokerBoardsTest, TheRetainedTextThenEachMessageThroughABrokerThatGoesAwayAndComesBack)
{
    // Sent before the board exists, so it can arrive only because it is retained.
    Publish("signs/hall", "Retained", true);
    const std::string window = Start(BoardOptions(), "Quorventa");
    ASSERT_FALSE(window.empty()) << board->Errors();
    EXPECT_TRUE(Shows(window, "Retained")) << board->Errors();
    Publish("signs/hall", "Published");
    EXPECT_TRUE(Shows(window, "Published"));

    broker.Stop();
    // The first line on standard error is the sign that the board has noticed the loss. Restarting
    // the broker earlier could hide the outage this test is about.
    ASSERT_TRUE(Eventually([&] { return !board->Errors().empty(); }));
    EXPECT_TRUE(Shows(window, "Published"));
    broker.Start();
    ASSERT_EQ(broker.Reason(), "");
    // The board is back once it has subscribed again: each look publishes, as a user would retry.
    EXPECT_TRUE(Eventually([&] {
        Publish("signs/hall", "Again");
        return Request("GET", "/text").Body == "Again";
    }));
    EXPECT_TRUE(Shows(window, "Again"));

    // One byte over 64 KiB, then a byte that cannot occur in UTF-8. The valid text after them
    // shows that neither ended the subscription.
    Publish("signs/hall", std::string(65537, 'a'));
    Publish("signs/hall", "\xff");
    Publish("signs/hall", "Last");
    EXPECT_TRUE(Shows(window, "Last"));
    ASSERT_TRUE(PressKeys(server.Display(), window, {"q"}));
    EXPECT_EQ(board->Wait(std::chrono::seconds(20)), 0);
    const std::string errors = board->Errors();
    // Exactly three lines: the lost broker and the two dropped messages. Attempts to reconnect and
    // the return of the broker must therefore print nothing more.
    EXPECT_EQ(std::ranges::count(errors, '\n'), 3) << errors;
    EXPECT_NE(errors.find("ledboard: --mqtt: the broker at " + broker.Url() + " went away"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("ledboard: --mqtt: 'signs/hall': a message of 65537 bytes, over the 64 KiB a text may "
                          "have, is dropped\n"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("ledboard: --mqtt: 'signs/hall': a message that is not UTF-8 is dropped\n"),
              std::string::npos)
        << errors;
}

TEST_F(BrokerBoardsTest, TheStateTopicsSayOnlineAndTheTextThenOfflineByTheLastWill)
{
    const std::string window = Start(BoardOptions({"--mqtt-state"}), "Quorventa");
    ASSERT_FALSE(window.empty()) << board->Errors();
    ASSERT_TRUE(Answers("Quorventa"));
    Publish("signs/hall", "Shown");
    ASSERT_TRUE(Answers("Shown"));
    // Each call is a new subscriber that prints "topic payload" lines for retained messages and
    // gives up after two seconds. It sees the stored state and not live traffic, which is why it
    // is asked repeatedly.
    const auto state = [&] {
        return RunProgram("/usr/bin/mosquitto_sub",
                          {"-h", "127.0.0.1", "-p", std::to_string(broker.Port()), "-t", "signs/hall/state/#", "-t",
                           "signs/hall/state", "-v", "--retained-only", "-W", "2"})
            .Output;
    };
    EXPECT_TRUE(Eventually([&] {
        const std::string now = state();
        return now.find("signs/hall/state online\n") != std::string::npos &&
               now.find("signs/hall/state/text Shown\n") != std::string::npos;
    }));
    // The process is killed so that it cannot say goodbye: on a normal disconnect an MQTT broker
    // discards the last will, while on a lost connection it publishes it.
    board->Kill();
    EXPECT_TRUE(Eventually([&] { return state().find("signs/hall/state offline\n") != std::string::npos; }));
}

}  // namespace

}  // namespace QvTest
