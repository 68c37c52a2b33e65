#pragma once
// A real MQTT broker for tests and benchmarks: Debian's mosquitto on 127.0.0.1 at a free port,
// with its own configuration in a folder of its own, started and stopped by its owner.
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace QvTest {

// A port on 127.0.0.1 that nothing listens on now.
int FreeLoopbackPort();

class TMqttBroker {
public:
    // Started; Reason() says why when it could not be.
    TMqttBroker();
    ~TMqttBroker();
    TMqttBroker(const TMqttBroker&) = delete;
    TMqttBroker& operator=(const TMqttBroker&) = delete;

    // Empty while the broker runs.
    const std::string& Reason() const { return reason_; }
    int Port() const { return port_; }
    std::string Url() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }
    // Ends the broker at once, as a crash would; Start brings it back on the same port.
    void Stop();
    // Until it takes connections (at most 20 s).
    void Start();

private:
    std::filesystem::path folder_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string reason_;
};

}  // namespace QvTest
