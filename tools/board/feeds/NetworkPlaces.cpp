/*
 * Reads the places, secrets and payloads that the network feeds are given, and refuses what does
 * not fit. Both place parsers split the text into host and port, pass the port through PortOf and
 * report through RefusePlace, which quotes the whole text as it was typed. Nothing here opens a
 * connection or looks up a name.
 */
#include <charconv>

#include <quorventa/System.hpp>

#include "NetworkFeeds.hpp"

namespace BoardFeeds {

namespace {

constexpr std::size_t MaxSecretBytes = 4096;

[[noreturn]] void RefusePlace(const std::string& text, const std::string& why)
{
    throw EFeedError(Sysutils::Quoted(text) + " " + why);
}

std::optional<int> WholeNumber(std::string_view text, int low, int high)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "80x" stops early, an overlong number sets error, and
    // "-5" parses but falls below low.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::uint16_t PortOf(const std::string& place, std::string_view text)
{
    const std::optional<int> port = WholeNumber(text, 1, 65535);
    if (!port) RefusePlace(place, "has no port from 1 to 65535");
    return static_cast<std::uint16_t>(*port);
}

bool IsIPv4(std::string_view text)
{
    // The last part takes all that is left, so in "1.2.3.4.5" it is "4.5", which is no whole
    // number. An empty part, as in "1..2.3", fails in WholeNumber.
    for (int part = 0; part < 4; ++part) {
        const std::size_t end = part < 3 ? text.find('.') : text.size();
        if (end == std::string_view::npos || end > 3 || !WholeNumber(text.substr(0, end), 0, 255)) return false;
        text.remove_prefix(part < 3 ? end + 1 : end);
    }
    return true;
}

}  // namespace

std::string ReadSecretFile(const std::string& fileName, const std::string& what)
{
    std::string secret = Sysutils::ReadRegularFile(fileName, MaxSecretBytes, what);
    // Without a line break find gives npos, and the whole content is the first line.
    secret = secret.substr(0, secret.find('\n'));
    if (!secret.empty() && secret.back() == '\r') secret.pop_back();
    if (secret.empty())
        throw EFeedError(what + " " + Sysutils::Quoted(fileName) + " holds no secret on its first line");
    return secret;
}

// Compared as text: every 127.x.x.x counts, but of the IPv6 spellings only "::1" does. A longer
// spelling of the same address is treated as off loopback and so needs a token.
bool THttpPlace::Loopback() const { return IPv6 ? Address == "::1" : Address.rfind("127.", 0) == 0; }

std::string THttpPlace::Text() const { return (IPv6 ? "[" + Address + "]" : Address) + ":" + std::to_string(Port); }

THttpPlace ParseHttpPlace(const std::string& text)
{
    THttpPlace place;
    // The last colon is the one before the port, since an IPv6 address has its own: "[::1]:8080"
    // splits into "[::1]" and 8080. Without a colon the whole text is the port, on the default
    // address.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        place.Port = PortOf(text, text);
        return place;
    }
    std::string address = text.substr(0, colon);
    place.Port = PortOf(text, std::string_view(text).substr(colon + 1));
    if (address.size() > 2 && address.front() == '[' && address.back() == ']') {
        place.IPv6 = true;
        place.Address = address.substr(1, address.size() - 2);
        if (place.Address.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos)
            RefusePlace(text, "is no IPv6 address in brackets");
    } else if (IsIPv4(address)) {
        place.Address = address;
    } else {
        RefusePlace(text, "is not [ADDR:]PORT with a numeric IPv4 address or an IPv6 one in brackets");
    }
    return place;
}

std::string TBrokerPlace::Text() const { return (Tls ? "mqtts://" : "mqtt://") + Host + ":" + std::to_string(Port); }

TBrokerPlace ParseBrokerPlace(const std::string& text)
{
    TBrokerPlace place;
    std::string_view rest(text);
    if (rest.rfind("mqtts://", 0) == 0) {
        place.Tls = true;
        place.Port = 8883;
        rest.remove_prefix(8);
    } else if (rest.rfind("mqtt://", 0) == 0) {
        rest.remove_prefix(7);
    } else if (rest.find("://") != std::string_view::npos) {
        RefusePlace(text, "is not mqtt:// or mqtts://");
    }
    const bool bracketed = !rest.empty() && rest.front() == '[';
    const std::size_t hostEnd = bracketed ? rest.find(']') : rest.find(':');
    if (bracketed && hostEnd == std::string_view::npos) RefusePlace(text, "has an IPv6 address without its ']'");
    place.Host = std::string(bracketed ? rest.substr(1, hostEnd - 1) : rest.substr(0, hostEnd));
    // For "[::1]:8884" hostEnd is 4, the host "::1" and portColon 5. A bare "host" leaves npos
    // here, which is not below the size, so the scheme's default port stays.
    const std::size_t portColon = bracketed ? hostEnd + 1 : hostEnd;
    if (portColon < rest.size()) {
        if (rest[portColon] != ':') RefusePlace(text, "has something after the host that is no :PORT");
        place.Port = PortOf(text, rest.substr(portColon + 1));
    }
    if (place.Host.empty() || place.Host.find_first_of("/?#@ ") != std::string::npos)
        RefusePlace(text, "names no broker host");
    return place;
}

std::optional<std::string> PayloadProblem(std::string_view payload)
{
    // Exactly 65536 bytes still pass. The size is tested first, so an oversized payload is never
    // scanned for UTF-8.
    if (payload.size() > MaxNetworkTextBytes)
        return "a message of " + std::to_string(payload.size()) + " bytes, over the " +
               std::to_string(MaxNetworkTextBytes >> 10) + " KiB a text may have, is dropped";
    if (!System::IsUtf8(payload)) return "a message that is not UTF-8 is dropped";
    return std::nullopt;
}

}  // namespace BoardFeeds
