#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/un.h>

// The framing and socket plumbing shared by the two ends of a message port.
namespace plat::detail {

using PortClock = std::chrono::steady_clock;

// Requests and replies larger than this are refused.
constexpr std::uint32_t kMaxPortMessageBytes = 64u * 1024 * 1024;

// The socket address for a port name; nullopt for a name that is empty, longer than 100
// bytes, starts with "." or holds anything but ASCII letters, digits, ".", "-" and "_", or
// when the private folder is not usable.
std::optional<sockaddr_un> portAddress(std::string_view name);

// True when the peer of a connected local socket runs as this user.
bool peerIsSameUser(int fd);

// Whole-buffer transfer on a non-blocking socket; false on error, peer close or the deadline.
bool sendAll(int fd, std::string_view bytes, PortClock::time_point deadline);
bool receiveAll(int fd, char* into, std::size_t size, PortClock::time_point deadline);

// A frame: 4 magic bytes, a 32-bit value, a 32-bit length, the payload (little-endian).
std::string encodeFrame(std::string_view magic, std::uint32_t value, std::string_view payload);
struct Frame {
    std::uint32_t value = 0;
    std::string payload;
};
std::optional<Frame> receiveFrame(int fd, std::string_view magic, PortClock::time_point deadline);

constexpr std::string_view kRequestMagic = "QVPq";
constexpr std::string_view kReplyMagic = "QVPr";

} // namespace plat::detail
