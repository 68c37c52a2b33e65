// Boards fed from the network, on the offscreen backend, each figure beside its floor. MQTT: a
// still board subscribed to a real broker on 127.0.0.1; from a publish to the paint that shows
// the text, median and 99th percentile of 200 messages, beside the broker's own round trip (the
// same publisher to a plain subscriber); the bound is the floor plus one frame (10 ms). A fleet:
// 100 boards in one process through the feeds' library, one message to each board's topic and
// one to a shared topic; p99 and the CPU per message beside the single board's. HTTP: a PUT /text
// to the paint that shows it, median of 200 paced under the rate limit, beside the HTTP library's
// own round trip on an empty handler.
#include <arpa/inet.h>
#include <microhttpd.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <quorventa/Forms.hpp>

#include "Board.hpp"
#include "BoardSettings.hpp"
#include "MqttBroker.hpp"
#include "NetworkFeeds.hpp"

namespace {

using TClock = std::chrono::steady_clock;
constexpr int Messages = 200;
constexpr int FleetBoards = 100;
constexpr double FrameMs = 10;
// Under the HTTP feed's rate limit of 20 a second.
constexpr auto HttpPace = std::chrono::milliseconds(55);

// The duration is floating point, so a span below a millisecond keeps its fraction: 250
// microseconds gives 0.25.
double Ms(TClock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

// User plus system time of the whole process, so the network threads of the clients here count as
// well as the UI thread.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Quantile(std::vector<double> values, double quantile)
{
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(quantile * (values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

QuorventaTool::TBoardSettings StillBoard()
{
    QuorventaTool::TBoardOptions options;
    options.Text = "waiting";
    options.Width = 480;
    options.Height = 70;
    options.Still = true;
    return QuorventaTool::ResolveBoardSettings(options, {});
}

// A still board and the inboxes of its feeds; shown is the text its control last took.
struct TFedBoard {
    // The handlers made by Inbox keep a pointer to this object, so it must stay at its address and
    // outlive each inbox. That is why the MQTT benches hold their boards through unique_ptr: a
    // growing vector then moves the pointers and not the boards.
    explicit TFedBoard(const QuorventaTool::TBoardSettings& settings) : Board(settings) {}
    std::unique_ptr<BoardFeeds::TFeedInbox> Inbox()
    {
        return std::make_unique<BoardFeeds::TFeedInbox>(
            [this](const std::string& text) {
                Board.Scroller().SetText(System::AnsiString(text));
                Shown = text;
                // Stamped as soon as SetText returns. The fleet bench needs a time for each board,
                // because its wait ends only when the last board is done.
                ShownAt = TClock::now();
            },
            [](const std::string&) {});
    }
    QuorventaTool::TBoard Board;
    std::string Shown;
    TClock::time_point ShownAt;
};

// Runs what is still queued, so that work left over from the set-up is not counted in the figures
// that follow.
void Settle()
{
    while (Windows::PendingMessageCount() > 0) Forms::Application->HandleMessage(0);
}

// A libmosquitto client as mosquitto_pub and mosquitto_sub are, its own network thread running.
class TClient {
public:
    explicit TClient(int port)
    {
        mosquitto_lib_init();
        // A null id makes the library choose one, which it allows only with a clean session.
        // Several clients can thus be on one broker without taking over each other's connection.
        // The last argument comes back to the callback as self.
        client_ = mosquitto_new(nullptr, true, this);
        // The callback runs on the network thread that mosquitto_loop_start creates, while WaitFor
        // runs on the caller's; the mutex guards received_ between them.
        mosquitto_message_callback_set(client_, [](mosquitto*, void* self, const mosquitto_message* message) {
            auto& client = *static_cast<TClient*>(self);
            const std::lock_guard lock(client.mutex_);
            // Copied by length, as the payload has no terminating zero and the library frees the
            // message once the callback returns. Each message replaces the one before it.
            client.received_.assign(static_cast<const char*>(message->payload), message->payloadlen);
            client.came_.notify_all();
        });
        mosquitto_connect(client_, "127.0.0.1", port, 30);
        mosquitto_loop_start(client_);
    }
    ~TClient()
    {
        // The order matters: the disconnect lets the network loop end, the unforced stop then
        // joins its thread, and only after that can the client be destroyed with no callback still
        // using this object.
        mosquitto_disconnect(client_);
        mosquitto_loop_stop(client_, false);
        mosquitto_destroy(client_);
    }
    void Subscribe(const std::string& topic) { mosquitto_subscribe(client_, nullptr, topic.c_str(), 0); }
    void Publish(const std::string& topic, const std::string& text)
    {
        // Quality of service 0 and not retained: the broker keeps nothing for a subscriber that
        // comes later, which is why the benches send "ready" messages before they measure.
        mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(text.size()), text.data(), 0, false);
    }
    // Compares with the latest message only, so a caller must send one text and wait for it before
    // sending the next; a text that is overwritten before this thread looks would be missed.
    void WaitFor(const std::string& text)
    {
        std::unique_lock lock(mutex_);
        came_.wait(lock, [&] { return received_ == text; });
    }

private:
    mosquitto* client_ = nullptr;
    std::mutex mutex_;
    std::condition_variable came_;
    std::string received_;
};

BoardFeeds::TBrokerOptions Topic(const QvTest::TMqttBroker& broker, const std::string& topic)
{
    BoardFeeds::TBrokerOptions options;
    options.Place = BoardFeeds::ParseBrokerPlace(broker.Url());
    options.Topic = topic;
    return options;
}

// Until every board's feed has subscribed: a message to each is seen.
void WaitSubscribed(TClient& publisher, std::vector<std::unique_ptr<TFedBoard>>& boards, const std::string& prefix)
{
    // Each round has its own text, so a board counts only if it took a message of this very round.
    // Board i must be subscribed to prefix + i. A round pumps messages for its full 500 ms even
    // when all boards answer at once, so the wait costs at least half a second.
    for (int round = 0;; ++round) {
        const std::string text = "ready " + std::to_string(round);
        for (std::size_t i = 0; i < boards.size(); ++i) publisher.Publish(prefix + std::to_string(i), text);
        const auto end = TClock::now() + std::chrono::milliseconds(500);
        while (TClock::now() < end) Forms::Application->HandleMessage(20);
        if (std::ranges::all_of(boards, [&](const auto& board) { return board->Shown == text; })) return;
    }
}

// Median and P99 are in milliseconds; the CPU figure stays 0 where it is not measured, as in
// BrokerRoundTrip.
struct TFigures {
    double Median = 0;
    double P99 = 0;
    double CpuPerMessageMs = 0;
};

TFigures SingleBoard(const QvTest::TMqttBroker& broker, const QuorventaTool::TBoardSettings& settings)
{
    // Declared in the order board, inbox, feed, so that destruction runs the other way: the feed
    // ends before the inbox it delivers to, and the inbox before the board its handlers point at.
    std::vector<std::unique_ptr<TFedBoard>> boards;
    boards.push_back(std::make_unique<TFedBoard>(settings));
    const auto inbox = boards.front()->Inbox();
    const auto feed = BoardFeeds::SubscribeBroker(Topic(broker, "one/0"), inbox->Outbox());
    TClient publisher(broker.Port());
    WaitSubscribed(publisher, boards, "one/");
    std::vector<double> latencies;
    // Read only after the subscription is confirmed, so connecting and the ready rounds stay out
    // of the CPU per message.
    const double cpu = CpuSeconds();
    for (int i = 0; i < Messages; ++i) {
        const std::string text = "Message " + std::to_string(i);
        const auto sent = TClock::now();
        publisher.Publish("one/0", text);
        // The text alone is not enough: the queue must be empty too, so that the paint which
        // SetText brings about falls inside the measured time.
        while (boards.front()->Shown != text || Windows::PendingMessageCount() > 0)
            Forms::Application->HandleMessage(100);
        latencies.push_back(Ms(TClock::now() - sent));
    }
    // The CPU seconds become milliseconds per message: 0.1 s over 200 messages is 0.1 * 1000 / 200
    // = 0.5 ms.
    return {Quantile(latencies, 0.5), Quantile(latencies, 0.99), (CpuSeconds() - cpu) * 1000 / Messages};
}

TFigures BrokerRoundTrip(const QvTest::TMqttBroker& broker)
{
    TClient subscriber(broker.Port());
    subscriber.Subscribe("floor");
    TClient publisher(broker.Port());
    // Gives the subscription time to take effect by waiting alone, without looking at an answer.
    // The break comes in round 21, after 22 messages and at least 2.2 s. "ready" equals none of
    // the texts measured below, so a late one cannot end a WaitFor early.
    for (int round = 0;; ++round) {
        publisher.Publish("floor", "ready");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (round > 20) break;
    }
    std::vector<double> latencies;
    for (int i = 0; i < Messages; ++i) {
        const std::string text = "Message " + std::to_string(i);
        const auto sent = TClock::now();
        publisher.Publish("floor", text);
        subscriber.WaitFor(text);
        latencies.push_back(Ms(TClock::now() - sent));
    }
    return {Quantile(latencies, 0.5), Quantile(latencies, 0.99), 0};
}

// Without a broker of its own the bench says why and measures nothing.
bool Started(benchmark::State& state, const QvTest::TMqttBroker& broker)
{
    if (broker.Reason().empty()) return true;
    state.SkipWithError(broker.Reason().c_str());
    return false;
}

void BM_MqttPublishToFrame(benchmark::State& state)
{
    for (auto _ : state) {
        const QvTest::TMqttBroker broker;
        // SkipWithError does not leave a range-based loop by itself, so the benchmark has to
        // return here.
        if (!Started(state, broker)) return;
        const QuorventaTool::TBoardSettings settings = StillBoard();
        const TFigures board = SingleBoard(broker, settings);
        const TFigures floor = BrokerRoundTrip(broker);
        // SetIterationTime takes seconds, while the figures are in milliseconds.
        state.SetIterationTime(board.Median / 1000);
        state.counters["median_ms"] = board.Median;
        state.counters["p99_ms"] = board.P99;
        state.counters["floor_median_ms"] = floor.Median;
        state.counters["floor_p99_ms"] = floor.P99;
        state.counters["bound_ms"] = floor.Median + FrameMs;
        state.counters["cpu_per_msg_ms"] = board.CpuPerMessageMs;
    }
    state.SetLabel("still 480x70 board, 200 messages; floor the broker's round trip, bound floor + 10 ms");
}
// One pass already takes 200 samples. With a free iteration count the library would repeat the
// whole set-up until the small manual times added up to its minimum run time.
BENCHMARK(BM_MqttPublishToFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MqttFleet(benchmark::State& state)
{
    for (auto _ : state) {
        const QvTest::TMqttBroker broker;
        if (!Started(state, broker)) return;
        const QuorventaTool::TBoardSettings settings = StillBoard();
        // Measured before the fleet exists; its feed and board are gone again when the call
        // returns, so they add nothing to the fleet's figures.
        const TFigures single = SingleBoard(broker, settings);
        // These three lists are destroyed in reverse: feeds, then inboxes, then boards, each
        // before what it refers to.
        std::vector<std::unique_ptr<TFedBoard>> boards;
        std::vector<std::unique_ptr<BoardFeeds::TFeedInbox>> inboxes;
        std::vector<std::unique_ptr<BoardFeeds::TBrokerFeed>> feeds;
        for (int i = 0; i < FleetBoards; ++i) {
            boards.push_back(std::make_unique<TFedBoard>(settings));
            // Two feeds per board, each with an inbox of its own but both writing the same Shown,
            // which makes 200 feeds for 100 boards.
            for (const std::string& topic : {"fleet/" + std::to_string(i), std::string("fleet/all")}) {
                inboxes.push_back(boards.back()->Inbox());
                feeds.push_back(BoardFeeds::SubscribeBroker(Topic(broker, topic), inboxes.back()->Outbox()));
            }
        }
        TClient publisher(broker.Port());
        WaitSubscribed(publisher, boards, "fleet/");
        Settle();
        std::vector<double> latencies;
        const double cpu = CpuSeconds();
        // The counter i pairs each board with its expected text. It relies on all_of visiting the
        // boards in order, and starts at 0 again on each check because the lambda is made anew.
        // Latencies use ShownAt, since the time at the end of the wait would charge every board
        // with the slowest one's delay.
        const auto waitAll = [&](const auto& textOf, const std::vector<TClock::time_point>& sent) {
            while (!std::ranges::all_of(boards, [&, i = 0](const auto& board) mutable {
                return board->Shown == textOf(i++);
            }) || Windows::PendingMessageCount() > 0)
                Forms::Application->HandleMessage(100);
            for (std::size_t i = 0; i < boards.size(); ++i) latencies.push_back(Ms(boards[i]->ShownAt - sent[i]));
        };
        std::vector<TClock::time_point> sent;
        for (int i = 0; i < FleetBoards; ++i) {
            sent.push_back(TClock::now());
            publisher.Publish("fleet/" + std::to_string(i), "Board " + std::to_string(i));
        }
        waitAll([](int i) { return "Board " + std::to_string(i); }, sent);
        const auto shared = TClock::now();
        publisher.Publish("fleet/all", "Everyone");
        // One publish serves all the boards, so each gets the same sending time. This adds 100
        // latencies to the 100 of the boards' own messages.
        waitAll([](int) { return std::string("Everyone"); }, std::vector<TClock::time_point>(FleetBoards, shared));
        // Divided by texts shown and not by publishes: 100 own messages plus one shared message
        // shown on 100 boards make 200, against 101 publishes.
        const double cpuPerMessage = (CpuSeconds() - cpu) * 1000 / (2 * FleetBoards);
        const double p99 = Quantile(latencies, 0.99);
        state.SetIterationTime(p99 / 1000);
        state.counters["p99_ms"] = p99;
        state.counters["single_p99_ms"] = single.P99;
        state.counters["cpu_per_msg_ms"] = cpuPerMessage;
        state.counters["single_cpu_per_msg_ms"] = single.CpuPerMessageMs;
    }
    state.SetLabel("100 still 480x70 boards, 200 feeds on one broker; 100 own messages and 1 shared");
}
BENCHMARK(BM_MqttFleet)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// One keep-alive connection sending PUT /text with a text and reading the answer's head.
class THttpClient {
public:
    explicit THttpClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // Without TCP_NODELAY the kernel may hold back a small request until earlier data is
        // acknowledged, and that delay would show up in the latency.
        const int on = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~THttpClient() { ::close(fd_); }
    // The answer carries no body: 204.
    bool Put(const std::string& text)
    {
        // Head and body go out in a single send. Content-Length counts the bytes of the text, and
        // HTTP/1.1 keeps the connection open for the next Put unless told otherwise.
        const std::string request =
            "PUT /text HTTP/1.1\r\nHost: bench\r\nContent-Type: text/plain\r\nContent-Length: " +
            std::to_string(text.size()) + "\r\n\r\n" + text;
        // MSG_NOSIGNAL turns a connection closed by the server into an error return; otherwise
        // SIGPIPE would end the process. A partial send counts as a failure too.
        if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return false;
        std::string head;
        char buffer[512];
        // The answer may arrive in pieces, so reading goes on until the blank line that ends the
        // head. As a 204 has no body, nothing is left over to be mistaken for the next answer.
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got <= 0) return false;
            head.append(buffer, static_cast<std::size_t>(got));
        }
        return head.starts_with("HTTP/1.1 204");
    }

private:
    int fd_;
};

// Gives the HTTP feed a board to act on. Only the text has an effect here; interval, running state
// and picture are stubs, as the bench sends nothing but PUT /text. The board must outlive it.
class TPlainRemote final : public BoardFeeds::TRemoteBoard {
public:
    explicit TPlainRemote(TFedBoard& board) : board_(board) {}
    void TakeText(const std::string& utf8, bool) override
    {
        board_.Board.Scroller().SetText(System::AnsiString(utf8));
        board_.Shown = utf8;
    }
    std::string ShownText() const override { return board_.Shown; }
    void SetInterval(int) override {}
    void SetRunning(bool) override {}
    std::string Picture() override { return {}; }

private:
    TFedBoard& board_;
};

MHD_Result EmptyHandler(void*, MHD_Connection* connection, const char*, const char*, const char*, const char*,
                        std::size_t* uploadSize, void** context)
{
    // The library calls the handler several times per request. The first call comes with the head
    // and a null context; any non-null value marks the request as seen, and no answer is queued
    // yet.
    if (!*context) {
        *context = connection;
        return MHD_YES;
    }
    // Setting the size to 0 tells the library that the body was consumed. A later call with size 0
    // means the upload is complete, and only then is the answer queued.
    if (*uploadSize > 0) {
        *uploadSize = 0;
        return MHD_YES;
    }
    MHD_Response* const response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
    const MHD_Result queued = MHD_queue_response(connection, 204, response);
    // Drops only this function's reference; the queued answer holds its own until it has been
    // sent.
    MHD_destroy_response(response);
    return queued;
}

void BM_HttpPutToFrame(benchmark::State& state)
{
    for (auto _ : state) {
        const QuorventaTool::TBoardSettings settings = StillBoard();
        TFedBoard board(settings);
        TPlainRemote remote(board);
        const auto inbox = board.Inbox();
        const int port = QvTest::FreeLoopbackPort();
        BoardFeeds::THttpPlace place;
        place.Port = static_cast<std::uint16_t>(port);
        // Created last, so it is destroyed before the inbox, remote and board it works with.
        const auto feed = BoardFeeds::ServeHttp(place, "", remote, inbox->Outbox());
        std::vector<double> latencies;
        std::atomic<int> sentIndex{-1};
        // Set when the client has sent everything or a Put failed, so that the UI loop below does
        // not wait for a text that will never come.
        std::atomic<bool> finished{false};
        // Sized up front, so the client thread's writes never move the elements that the UI thread
        // reads.
        std::vector<TClock::time_point> sentAt(Messages);
        std::thread client([&] {
            THttpClient http(port);
            for (int i = 0; i < Messages; ++i) {
                sentAt[i] = TClock::now();
                sentIndex = i;
                // Any answer but a 204 ends the client, and with it the measurement.
                if (!http.Put("Text " + std::to_string(i))) break;
                std::this_thread::sleep_for(HttpPace);
            }
            finished = true;
        });
        for (int i = 0; i < Messages && !finished; ++i) {
            const std::string text = "Text " + std::to_string(i);
            while ((board.Shown != text || Windows::PendingMessageCount() > 0) && !finished)
                Forms::Application->HandleMessage(20);
            // The wait also ends when the client finishes, so a sample counts only if its text is
            // really on the board. The "shown" counter tells how many of the 200 made it.
            if (board.Shown == text) latencies.push_back(Ms(TClock::now() - sentAt[i]));
        }
        // The client thread uses locals of this iteration by reference, so it must have ended
        // before they go.
        client.join();
        // Port 0 lets the system choose a free port, which is then asked of the daemon. The daemon
        // answers on its own polling thread, so this thread can act as the client.
        MHD_Daemon* const empty = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL, 0, nullptr, nullptr,
                                                   &EmptyHandler, nullptr, MHD_OPTION_END);
        const int emptyPort = MHD_get_daemon_info(empty, MHD_DAEMON_INFO_BIND_PORT)->port;
        std::vector<double> floor;
        {
            // The inner block closes this connection before the daemon is stopped. These requests
            // follow one another without the 55 ms pause, as the empty handler has no rate limit.
            THttpClient http(emptyPort);
            for (int i = 0; i < Messages; ++i) {
                const auto sent = TClock::now();
                http.Put("Text " + std::to_string(i));
                floor.push_back(Ms(TClock::now() - sent));
            }
        }
        MHD_stop_daemon(empty);
        // Quantile needs at least one value, and there is none if the very first Put failed.
        const double median = latencies.empty() ? 0 : Quantile(latencies, 0.5);
        state.SetIterationTime(median / 1000);
        state.counters["median_ms"] = median;
        state.counters["shown"] = static_cast<double>(latencies.size());
        state.counters["floor_median_ms"] = Quantile(floor, 0.5);
        state.counters["bound_ms"] = Quantile(floor, 0.5) + FrameMs;
    }
    state.SetLabel("still 480x70 board, 200 PUT /text paced at 55 ms; floor libmicrohttpd on an empty handler");
}
BENCHMARK(BM_HttpPutToFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
