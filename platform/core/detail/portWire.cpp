/*
 * Carries framed messages over non-blocking local sockets and maps port names to socket addresses.
 * encodeFrame builds the bytes that sendAll writes, and receiveFrame reads them back through
 * receiveAll, header first and then payload. Both transfer loops try the socket at once and call
 * waitFor only when it would block. The deadline is a fixed point in time, so one value can cover
 * a whole exchange.
 */
#include "platform/core/detail/portWire.h"

#include "platform/core/detail/privateFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat::detail {

namespace {

bool validName(std::string_view name) {
    // With no '/' allowed and no leading '.', the name stays a single entry inside the ports
    // folder and can't be "..".
    if (name.empty() || name.size() > 100 || name.front() == '.') {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == '_';
    });
}

// Waits for the socket to become ready; false at the deadline or on error.
bool waitFor(int fd, short events, PortClock::time_point deadline) {
    for (;;) {
        // Worked out anew each round, so interrupted or shortened waits don't extend the deadline.
        // Less than one millisecond left rounds down to 0 and counts as passed.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - PortClock::now())
                .count();
        if (left <= 0) {
            return false;
        }
        pollfd p{fd, events, 0};
        // The cap keeps the value within int; when poll times out with 0, the loop tests the
        // deadline again.
        const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 60'000)));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n > 0) {
            return true;
        }
    }
}

void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

std::uint32_t getU32(const char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    }
    return v;
}

} // namespace

std::optional<sockaddr_un> portAddress(std::string_view name) {
    if (!validName(name)) {
        return std::nullopt;
    }
    const auto dir = userPrivateFolder("ports");
    if (!dir) {
        return std::nullopt;
    }
    const std::string path = (*dir / std::string(name)).string();
    sockaddr_un address{};
    // Equal length is refused too, because the copy below includes the terminating NUL.
    if (path.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

bool peerIsSameUser(int fd) {
    ucred cred{};
    socklen_t size = sizeof cred;
    // The kernel supplies these credentials; the peer does not send them.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) {
        return false;
    }
    return cred.uid == ::getuid();
}

bool sendAll(int fd, std::string_view bytes, PortClock::time_point deadline) {
    while (!bytes.empty()) {
        // May take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
        // an error return instead of a SIGPIPE that could end the process.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLOUT, deadline)) {
            continue;
        }
        return false;
    }
    return true;
}

bool receiveAll(int fd, char* into, std::size_t size, PortClock::time_point deadline) {
    while (size > 0) {
        const ssize_t n = ::recv(fd, into, size, 0);
        if (n > 0) {
            into += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLIN, deadline)) {
            continue;
        }
        return false; // peer closed, error or deadline
    }
    return true;
}

// The magic must be 4 bytes long for receiveFrame to find the other fields. A payload of 300 bytes
// gets the length bytes 2C 01 00 00 and makes a frame of 312.
std::string encodeFrame(std::string_view magic, std::uint32_t value, std::string_view payload) {
    std::string out(magic);
    putU32(out, value);
    putU32(out, static_cast<std::uint32_t>(payload.size()));
    out += payload;
    return out;
}

std::optional<Frame> receiveFrame(int fd, std::string_view magic, PortClock::time_point deadline) {
    char header[12];
    if (!receiveAll(fd, header, sizeof header, deadline) || std::string_view(header, 4) != magic) {
        return std::nullopt;
    }
    const std::uint32_t length = getU32(header + 8);
    // Tested before the resize, so a length claimed by the peer can't cause a larger allocation.
    if (length > kMaxPortMessageBytes) {
        return std::nullopt;
    }
    Frame frame;
    frame.value = getU32(header + 4);
    frame.payload.resize(length);
    if (length > 0 && !receiveAll(fd, frame.payload.data(), length, deadline)) {
        return std::nullopt;
    }
    return frame;
}

} // namespace plat::detail
