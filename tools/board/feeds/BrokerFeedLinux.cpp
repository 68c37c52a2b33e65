/*
 * Takes texts for the board from an MQTT topic through libmosquitto and, with PublishState set,
 * keeps the board's state in retained topics below it. The constructor checks the topics,
 * configures the client and then starts the library's network thread. From there the static
 * callbacks reach the object through the pointer given to mosquitto_new, and hand payloads to the
 * outbox as texts or problems. The two atomic flags are shared between that thread and the one
 * that makes and frees the client.
 */
#include <mosquitto.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "NetworkFeeds.hpp"

namespace BoardFeeds {

namespace {

// MQTT lets a broker drop a client after one and a half keep-alive times of silence, here 45 s, so
// a board that dies without a word shows as offline about that late.
constexpr int KeepAliveSeconds = 30;
constexpr const char* Online = "online";
constexpr const char* Offline = "offline";

// The library's set-up, once for the process, before any client.
void InitializeLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

class TBrokerClient final : public TBrokerFeed {
public:
    TBrokerClient(const TBrokerOptions& options, TFeedOutbox outbox)
        : options_(options), outbox_(std::move(outbox)), stateTopic_(options.Topic + "/state")
    {
        // Comes before mosquitto_new, so that a bad topic throws while there is no client to free.
        CheckTopic();
        InitializeLibrary();
        client_ = mosquitto_new(nullptr, true, this);
        if (!client_) throw EFeedError("no MQTT client for " + options_.Place.Text() + ": out of memory");
        try {
            Configure();
            Start();
        } catch (...) {
            // An object whose constructor throws gets no destructor call, so the client is freed
            // here.
            mosquitto_destroy(client_);
            throw;
        }
    }

    ~TBrokerClient() override
    {
        // Set first, so that Lost keeps quiet about a connection that fails during the shutdown.
        stopping_ = true;
        // A clean disconnect makes the broker discard the last will, so the offline state is
        // published here instead.
        if (options_.PublishState) Publish(stateTopic_, Offline);
        mosquitto_disconnect(client_);
        // Without force this waits for the network thread to end, which the disconnect above
        // brings about; the client may be destroyed only after that.
        mosquitto_loop_stop(client_, false);
        mosquitto_destroy(client_);
    }

    void Shown(const std::string& utf8) override
    {
        // For the topic "hall" this is "hall/state/text". An empty text removes the retained one,
        // as MQTT treats an empty retained payload.
        if (options_.PublishState) Publish(stateTopic_ + "/text", utf8);
    }

private:
    void CheckTopic() const
    {
        if (mosquitto_sub_topic_check(options_.Topic.c_str()) != MOSQ_ERR_SUCCESS)
            throw EFeedError(Sysutils::Quoted(options_.Topic) + " is no MQTT topic");
        // A subscription may hold wildcards, a published topic may not: "hall/+" passes the check
        // above, but "hall/+/state" fails this one.
        if (options_.PublishState && mosquitto_pub_topic_check(stateTopic_.c_str()) != MOSQ_ERR_SUCCESS)
            throw EFeedError("the topic " + Sysutils::Quoted(options_.Topic) +
                             " has wildcards, so its board has no state topic of its own");
    }

    void Fail(int code, const std::string& doing) const
    {
        if (code == MOSQ_ERR_SUCCESS) return;
        throw EFeedError(doing + " for " + options_.Place.Text() + ": " + mosquitto_strerror(code));
    }

    // Must run before Start: the user name and the last will travel in the connect packet, and the
    // callbacks have to be in place before the network thread can call them.
    void Configure()
    {
        Fail(mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311), "the MQTT version");
        if (options_.User)
            Fail(mosquitto_username_pw_set(client_, options_.User->c_str(),
                                           options_.Password ? options_.Password->c_str() : nullptr),
                 "the user name");
        if (options_.Place.Tls) {
            const char* const caFile = options_.CaFile ? options_.CaFile->c_str() : nullptr;
            // The library takes a file or a folder of certificates; with a CA file given, the
            // system's folder is left out.
            const int code =
                mosquitto_tls_set(client_, caFile, caFile ? nullptr : "/etc/ssl/certs", nullptr, nullptr, nullptr);
            if (code != MOSQ_ERR_SUCCESS)
                throw EFeedError("the certificates " + Sysutils::Quoted(options_.CaFile.value_or("/etc/ssl/certs")) +
                                 " cannot be read for " + options_.Place.Text());
        }
        if (options_.PublishState)
            Fail(mosquitto_will_set(client_, stateTopic_.c_str(), static_cast<int>(std::strlen(Offline)), Offline, 1,
                                    true),
                 "the last will");
        mosquitto_reconnect_delay_set(client_, 1, MaxReconnectSeconds, true);
        mosquitto_connect_callback_set(client_, &TBrokerClient::Connected);
        mosquitto_disconnect_callback_set(client_, &TBrokerClient::Disconnected);
        mosquitto_message_callback_set(client_, &TBrokerClient::Received);
    }

    // A broker that is not there yet is waited for, as one that goes away later is.
    void Start()
    {
        const int code =
            mosquitto_connect_async(client_, options_.Place.Host.c_str(), options_.Place.Port, KeepAliveSeconds);
        // Invalid arguments would fail again on every retry, so they throw. Other errors count as
        // a lost broker, and the thread started below keeps trying.
        if (code == MOSQ_ERR_INVAL) Fail(code, "the broker's address");
        if (code != MOSQ_ERR_SUCCESS) Lost("cannot be reached");
        Fail(mosquitto_loop_start(client_), "the MQTT thread");
    }

    void Publish(const std::string& topic, const std::string& payload)
    {
        // Sent retained and with QoS 1, so a client that subscribes later still gets the latest
        // state.
        mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, true);
    }

    // Said once until the broker is back.
    void Lost(const std::string& how)
    {
        // The exchange returns the old value, so of several failures in a row the first one
        // speaks; Connected clears the flag for the next loss.
        if (stopping_ || lostSaid_.exchange(true)) return;
        outbox_.Problem("the broker at " + options_.Place.Text() + " " + how +
                        "; the board keeps its text and tries again, up to every " +
                        std::to_string(MaxReconnectSeconds) + " s");
    }

    static void Connected(mosquitto*, void* self, int code)
    {
        auto& client = *static_cast<TBrokerClient*>(self);
        if (code != 0) {
            client.Lost(std::string("refused the board: ") + mosquitto_connack_string(code));
            return;
        }
        client.lostSaid_ = false;
        // The client has a clean session, so the broker forgets its subscriptions when the
        // connection ends; subscribing here renews them after a reconnect.
        mosquitto_subscribe(client.client_, nullptr, client.options_.Topic.c_str(), client.options_.Qos);
        // Replaces the retained "offline" that the last will may have left.
        if (client.options_.PublishState) client.Publish(client.stateTopic_, Online);
    }

    static void Disconnected(mosquitto*, void* self, int code)
    {
        // Code 0 is a disconnect that the client asked for itself.
        if (code != 0) static_cast<TBrokerClient*>(self)->Lost("went away");
    }

    static void Received(mosquitto*, void* self, const mosquitto_message* message)
    {
        auto& client = *static_cast<TBrokerClient*>(self);
        // The payload has no terminating null, so its length bounds it; a negative length would
        // become a huge size in the cast and is taken as 0.
        const std::string_view payload(static_cast<const char*>(message->payload),
                                       static_cast<std::size_t>(std::max(0, message->payloadlen)));
        if (const std::optional<std::string> problem = PayloadProblem(payload))
            client.outbox_.Problem(Sysutils::Quoted(message->topic) + ": " + *problem);
        else
            client.outbox_.Text(std::string(payload));
    }

    const TBrokerOptions options_;
    const TFeedOutbox outbox_;
    const std::string stateTopic_;
    mosquitto* client_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> lostSaid_{false};
};

}  // namespace

std::unique_ptr<TBrokerFeed> SubscribeBroker(const TBrokerOptions& options, TFeedOutbox outbox)
{
    return std::make_unique<TBrokerClient>(options, std::move(outbox));
}

}  // namespace BoardFeeds
