/*
 * Serves the board's HTTP API through libmicrohttpd (MHD). MHD's polling thread gathers a request
 * over several calls of Serve, counts it against the client's rate, has TBoardApi screen its head
 * and then answer it whole. Work for the board goes through RunOnBoard, which queues it in the
 * outbox and blocks until the UI thread has dealt with it. A second thread, Watch, cuts off
 * connections whose deadline has passed. The deadlines, the waiting calls and the stop flag are
 * shared under one mutex, and the destructor must release the waiting calls before it stops MHD.
 */
#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "NetworkFeeds.hpp"

namespace BoardFeeds {

namespace {

using TClock = std::chrono::steady_clock;
constexpr auto RequestTime = std::chrono::seconds(HttpRequestSeconds);

// One request as it is put together. MHD carries it from call to call as the context pointer, and
// Completed deletes it.
struct TExchange {
    THttpRequest Request;
};

// The client's address without its port, as the rate counts it.
std::string ClientOf(MHD_Connection* connection)
{
    // The key is the raw address, 4 bytes for IPv4 and 16 for IPv6, so the two families never
    // share a bucket. Clients whose address is not known all share the empty key.
    const MHD_ConnectionInfo* const info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) return {};
    const sockaddr* const address = info->client_addr;
    if (address->sa_family == AF_INET6) {
        const auto& bytes = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        return std::string(reinterpret_cast<const char*>(&bytes), sizeof bytes);
    }
    const auto& bytes = reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
    return std::string(reinterpret_cast<const char*>(&bytes), sizeof bytes);
}

MHD_Result AddValue(void* into, MHD_ValueKind, const char* key, const char* value)
{
    // MHD passes a null value for a query argument without '=', as in "?now"; it is kept as an
    // empty string.
    static_cast<std::vector<std::pair<std::string, std::string>>*>(into)->emplace_back(key, value ? value : "");
    return MHD_YES;
}

MHD_Result Send(MHD_Connection* connection, const THttpAnswer& answer)
{
    // MHD copies the body, so the answer may be a temporary that dies when Send returns. Nothing
    // writes through the const_cast.
    MHD_Response* const response = MHD_create_response_from_buffer(
        answer.Body.size(), const_cast<char*>(answer.Body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    if (!answer.ContentType.empty()) MHD_add_response_header(response, "Content-Type", answer.ContentType.c_str());
    for (const auto& [name, value] : answer.Headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result queued = MHD_queue_response(connection, answer.Status, response);
    // This gives up only the creator's reference; a queued response keeps its own until it has
    // been sent.
    MHD_destroy_response(response);
    return queued;
}

// The socket address MHD binds; an address inet_pton does not read is refused.
struct TBindAddress {
    // Large enough for either family, and zeroed so that the fields not set below, such as the
    // IPv6 scope, are 0.
    sockaddr_storage Storage{};

    explicit TBindAddress(const THttpPlace& place)
    {
        void* bytes = nullptr;
        if (place.IPv6) {
            auto& address = reinterpret_cast<sockaddr_in6&>(Storage);
            address.sin6_family = AF_INET6;
            address.sin6_port = htons(place.Port);
            bytes = &address.sin6_addr;
        } else {
            auto& address = reinterpret_cast<sockaddr_in&>(Storage);
            address.sin_family = AF_INET;
            address.sin_port = htons(place.Port);
            bytes = &address.sin_addr;
        }
        // ParseHttpPlace checks only the characters of an IPv6 address, so "[1:2]:80" gets past it
        // and is refused here.
        if (inet_pton(place.IPv6 ? AF_INET6 : AF_INET, place.Address.c_str(), bytes) != 1)
            throw EFeedError(Sysutils::Quoted(place.Text()) + " is no address to listen on");
    }
};

// MHD drops a connection idle for the request time; the watch also drops one whose request has
// not come whole within it, however slowly its bytes trickle in.
class THttpServer final : public TFeed {
public:
    THttpServer(const THttpPlace& place, const std::string& token, TRemoteBoard& board, TFeedOutbox outbox)
        : board_(board),
          outbox_(std::move(outbox)),
          api_(token, [this](const std::function<void(TRemoteBoard&)>& work) { return RunOnBoard(work); })
    {
        // Checked before anything is started, so a refusal leaves no socket or thread behind.
        if (!place.Loopback() && token.empty())
            throw EFeedError("listening on " + place.Text() + ", off loopback, needs a bearer token");
        TBindAddress address(place);
        const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | (place.IPv6 ? MHD_USE_IPv6 : 0);
        // The address may be a local, as MHD binds it before this returns; it also overrides the
        // port argument. Callbacks can arrive at once on MHD's thread, so the members they use
        // must be initialised before the constructor's body.
        daemon_ = MHD_start_daemon(
            flags, place.Port, nullptr, nullptr, &THttpServer::Access, this, MHD_OPTION_SOCK_ADDR, &address.Storage,
            MHD_OPTION_CONNECTION_LIMIT, MaxHttpConnections, MHD_OPTION_CONNECTION_TIMEOUT, HttpRequestSeconds,
            MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_NOTIFY_CONNECTION, &THttpServer::Connection, this,
            MHD_OPTION_NOTIFY_COMPLETED, &THttpServer::Completed, this, MHD_OPTION_END);
        if (!daemon_) throw EFeedError("cannot listen on " + place.Text() + ": " + std::strerror(errno));
        // A connection accepted before this thread starts is not missed, since Watch goes through
        // the deadlines before it first waits.
        watch_ = std::thread([this] { Watch(); });
    }

    // The order matters. MHD_stop_daemon joins the polling thread, which may be blocked in a
    // call's Wait, so the calls are abandoned first. The mutex is free again by then, because the
    // callbacks that MHD still makes while stopping take it.
    ~THttpServer() override
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            for (const std::shared_ptr<TFeedCall>& call : calls_) call->Abandon();
        }
        changed_.notify_all();
        MHD_stop_daemon(daemon_);
        watch_.join();
    }

private:
    static MHD_Result Access(void* self, MHD_Connection* connection, const char* url, const char* method, const char*,
                             const char* upload, std::size_t* uploadSize, void** context)
    {
        return static_cast<THttpServer*>(self)->Serve(connection, url, method, upload, uploadSize, context);
    }

    MHD_Result Serve(MHD_Connection* connection, const char* url, const char* method, const char* upload,
                     std::size_t* uploadSize, void** context)
    {
        // MHD's first call for a request brings the head alone. The exchange is handed to the
        // context before any answer is sent, so Completed frees it on the early returns too.
        if (!*context) {
            auto exchange = std::make_unique<TExchange>();
            THttpRequest& request = exchange->Request;
            request.Method = method;
            request.Path = url;
            std::vector<std::pair<std::string, std::string>> headers;
            MHD_get_connection_values(connection, MHD_HEADER_KIND, &AddValue, &headers);
            // Names are lowered because THttpRequest::Header looks them up that way; of a header
            // sent twice, the last value stays. The query keeps repeated arguments, in order.
            for (auto& [name, value] : headers) request.Headers[Sysutils::LowerCase(name)] = std::move(value);
            MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &AddValue, &request.Query);
            *context = exchange.release();
            // The rate comes before the screening, so requests with a wrong token use up the
            // client's allowance as well.
            if (!rate_.Admit(ClientOf(connection), TClock::now())) return Send(connection, TooMany());
            if (const std::optional<THttpAnswer> early = api_.Screen(request)) return Send(connection, *early);
            return MHD_YES;
        }
        THttpRequest& request = static_cast<TExchange*>(*context)->Request;
        if (*uploadSize > 0) {
            // Content-Length was checked; a body longer than it said is not HTTP.
            if (request.Body.size() + *uploadSize > MaxNetworkTextBytes) return MHD_NO;
            request.Body.append(upload, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        // A later call with no upload data means that the body is complete, or that there was
        // none.
        return Send(connection, api_.Answer(request));
    }

    static THttpAnswer TooMany()
    {
        // The cast makes the rate read "20"; to_string of the double would give "20.000000".
        THttpAnswer answer{429,
                           "text/plain; charset=utf-8",
                           "more than " + std::to_string(static_cast<int>(RequestsPerSecond)) +
                               " requests a second from this address\n",
                           {{"Retry-After", "1"}}};
        return answer;
    }

    // MHD calls this for answered and broken-off requests alike. The connection may stay open for
    // another request, so its time starts again.
    static void Completed(void* self, MHD_Connection* connection, void** context, MHD_RequestTerminationCode)
    {
        delete static_cast<TExchange*>(*context);
        *context = nullptr;
        static_cast<THttpServer*>(self)->Restart(connection, false);
    }

    static void Connection(void* self, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code)
    {
        auto& server = *static_cast<THttpServer*>(self);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            server.Restart(connection, true);
        } else {
            // The pointer must leave the map before MHD frees the connection, or Watch would use
            // it afterwards. Watch need not be woken: at worst it wakes early and finds nothing
            // due.
            const std::lock_guard lock(server.mutex_);
            server.deadlines_.erase(connection);
        }
    }

    // The next request's time starts when the one before is answered; only a connection that
    // started and has not closed is watched.
    void Restart(MHD_Connection* connection, bool started)
    {
        {
            const std::lock_guard lock(mutex_);
            const auto found = deadlines_.find(connection);
            // A connection opened at second 0 is due at 10; when its request ends at 3, it is due
            // at 13. One that Watch has already dropped is not entered again.
            if (started)
                deadlines_[connection] = TClock::now() + RequestTime;
            else if (found != deadlines_.end())
                found->second = TClock::now() + RequestTime;
        }
        // Watch may be waiting without a time limit, as it does while no connection is open.
        changed_.notify_all();
    }

    // MHD's notice of a closed connection takes the mutex, so a connection here is still open.
    void Watch()
    {
        // The lock is held for the whole pass and given up only in the waits, so the map cannot
        // change under the iterator. A spurious wake-up just means another pass.
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            const auto now = TClock::now();
            auto next = TClock::time_point::max();
            for (auto entry = deadlines_.begin(); entry != deadlines_.end();) {
                if (entry->second > now) {
                    next = std::min(next, entry->second);
                    ++entry;
                    continue;
                }
                const MHD_ConnectionInfo* const info =
                    MHD_get_connection_info(entry->first, MHD_CONNECTION_INFO_CONNECTION_FD);
                // Shut down and not closed: the descriptor belongs to MHD, which sees the
                // connection end and closes it itself.
                if (info) ::shutdown(info->connect_fd, SHUT_RDWR);
                // Erased at once, so that the next pass does not shut it down again.
                entry = deadlines_.erase(entry);
            }
            if (next == TClock::time_point::max())
                changed_.wait(lock);
            else
                changed_.wait_until(lock, next);
        }
    }

    // Called by the API on MHD's thread. That one thread serves every connection, so the others
    // wait while this blocks. False means that the work was not run because the feed is ending.
    bool RunOnBoard(const std::function<void(TRemoteBoard&)>& work)
    {
        // The call holds work by reference, so it must not run once this method has returned.
        const auto call = std::make_shared<TFeedCall>([&] { work(board_); });
        {
            // Testing the flag and entering the call under one lock leaves no gap: either the
            // destructor finds the call and abandons it, or the flag is seen here.
            const std::lock_guard lock(mutex_);
            if (stopping_) return false;
            calls_.insert(call);
        }
        const auto forget = [&] {
            const std::lock_guard lock(mutex_);
            calls_.erase(call);
        };
        outbox_.Call(call);
        try {
            const bool ran = call->Wait();
            forget();
            return ran;
        } catch (...) {
            // An exception out of Wait goes on to the API, but the call must leave the set first.
            forget();
            throw;
        }
    }

    TRemoteBoard& board_;
    const TFeedOutbox outbox_;
    const TBoardApi api_;
    // MHD's own thread alone counts.
    TRequestRate rate_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    // The calls RunOnBoard is waiting for, kept so that the destructor can abandon them. Guarded
    // by mutex_, as are stopping_ and deadlines_.
    std::set<std::shared_ptr<TFeedCall>> calls_;
    std::map<MHD_Connection*, TClock::time_point> deadlines_;
    MHD_Daemon* daemon_ = nullptr;
    std::thread watch_;
};

}  // namespace

std::unique_ptr<TFeed> ServeHttp(const THttpPlace& place, const std::string& token, TRemoteBoard& board,
                                 TFeedOutbox outbox)
{
    return std::make_unique<THttpServer>(place, token, board, std::move(outbox));
}

}  // namespace BoardFeeds
