/*
 * Performs one request and reply over a Unix stream socket: look up the address, connect, check
 * the peer, send a frame, receive a frame. Each step depends on the one before, and failure at any
 * of them gives the same nullopt without a reason.
 */
#include "platform/core/portRequest.h"

#include "platform/core/detail/UniqueFd.h"
#include "platform/core/detail/portWire.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace plat {

std::optional<std::string> sendPortRequest(std::string_view portName, std::int32_t messageId,
                                           std::string_view data,
                                           std::chrono::milliseconds sendLimit,
                                           std::chrono::milliseconds replyLimit) {
    if (data.size() > detail::kMaxPortMessageBytes) {
        return std::nullopt;
    }
    const auto address = detail::portAddress(portName);
    if (!address) {
        return std::nullopt;
    }
    detail::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) {
        return std::nullopt;
    }
    // An absolute deadline lets connecting and sending share one budget: with a limit of 1000 ms,
    // a connect that took 300 leaves 700 for sending.
    const auto sendDeadline = detail::PortClock::now() + sendLimit;
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        // A full backlog makes a local connect wait; anything else means no such port.
        if (errno != EAGAIN && errno != EINPROGRESS) {
            return std::nullopt;
        }
        pollfd p{fd.get(), POLLOUT, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              sendDeadline - detail::PortClock::now())
                              .count();
        int error = 0;
        socklen_t size = sizeof error;
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 60'000))) != 1 ||
            ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            return std::nullopt;
        }
    }
    // Must come before sending, so that another user's process does not get to see the data.
    if (!detail::peerIsSameUser(fd.get())) {
        return std::nullopt;
    }
    const auto frame =
        detail::encodeFrame(detail::kRequestMagic, static_cast<std::uint32_t>(messageId), data);
    if (!detail::sendAll(fd.get(), frame, sendDeadline)) {
        return std::nullopt;
    }
    // The reply's time starts only once the request is out, so limits of 2000 and 5000 ms can add
    // up to 7000.
    const auto reply =
        detail::receiveFrame(fd.get(), detail::kReplyMagic, detail::PortClock::now() + replyLimit);
    // A reply frame with any value but 1 counts as no answer. An empty payload with value 1 is a
    // success and returns an empty string.
    if (!reply || reply->value != 1) {
        return std::nullopt;
    }
    return reply->payload;
}

} // namespace plat
