/*
 * Serves requests over a local socket on a thread of its own. Creation claims the name, starts
 * listening and only then starts the thread, which waits on both the listener and a stop event.
 * Each accepted connection carries one request and one reply and is closed before the next is
 * taken, so a slow handler delays the other clients.
 */
#include "platform/core/LocalMessagePort.h"

#include "platform/core/detail/portWire.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat {

namespace {

using detail::UniqueFd;

// How long one connection may take to send its request or take its reply, so a stalled
// client cannot hold the port.
constexpr std::chrono::seconds kConnectionLimit{30};

// A connection succeeds only while some process is listening, which tells a live port from a
// leftover socket file.
bool connectable(const sockaddr_un& address) {
    UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return probe &&
           ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

} // namespace

std::unique_ptr<LocalMessagePort> LocalMessagePort::create(std::string_view name,
                                                           MessagePortHandler handler) {
    const auto address = detail::portAddress(name);
    if (!address) {
        return nullptr;
    }
    // This must come before the unlink below, which would otherwise take the name away from a
    // running port.
    if (connectable(*address)) {
        return nullptr; // the name is taken
    }
    // A socket file nobody answers on is left over from a process that ended.
    ::unlink(address->sun_path);
    // Non-blocking, so that accept returns at once if the client has gone since poll reported it;
    // the thread would otherwise hang there and miss the stop event.
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener || ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address),
                            sizeof *address) != 0) {
        return nullptr;
    }
    if (::listen(listener.get(), 16) != 0) {
        ::unlink(address->sun_path);
        return nullptr;
    }
    UniqueFd stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stop) {
        ::unlink(address->sun_path);
        return nullptr;
    }
    auto port = std::make_unique<LocalMessagePort>(Token{}, std::string(name), address->sun_path,
                                                   std::move(listener), std::move(stop),
                                                   std::move(handler));
    // The thread holds a plain pointer to the port, which stays valid because the destructor joins
    // the thread before any member goes.
    port->thread_ = std::thread([p = port.get()] { p->serve(); });
    return port;
}

LocalMessagePort::LocalMessagePort(Token, std::string name, std::string path, UniqueFd listener,
                                   UniqueFd stop, MessagePortHandler handler)
    : name_(std::move(name)), path_(std::move(path)), listener_(std::move(listener)),
      stop_(std::move(stop)), handler_(std::move(handler)) {}

LocalMessagePort::~LocalMessagePort() {
    // An eventfd takes writes of exactly eight bytes, hence the 64-bit value.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stop_.get(), &one, sizeof one);
    if (thread_.joinable()) {
        // A request already being answered is finished first, as the thread sees the stop event
        // only when it returns to poll.
        thread_.join();
    }
    ::unlink(path_.c_str());
}

void LocalMessagePort::serve() {
    for (;;) {
        pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Stopping wins over a waiting client. A poll failure other than an interruption also ends
        // the thread.
        if (n < 0 || fds[1].revents != 0) {
            return;
        }
        UniqueFd connection(
            ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (connection && detail::peerIsSameUser(connection.get())) {
            answer(connection.get());
        }
    }
}

void LocalMessagePort::answer(int connection) {
    // One deadline covers reading, the handler and sending, so time spent in the handler shortens
    // what is left for the reply.
    const auto deadline = detail::PortClock::now() + kConnectionLimit;
    const auto request = detail::receiveFrame(connection, detail::kRequestMagic, deadline);
    if (!request) {
        return;
    }
    std::optional<std::string> reply;
    if (handler_) {
        // The port's thread is an entry point: nothing may escape it.
        try {
            reply = handler_(static_cast<std::int32_t>(request->value), request->payload);
        } catch (...) {
            reply.reset();
        }
    }
    // A reply over the size limit is dropped whole rather than cut short.
    if (reply && reply->size() > detail::kMaxPortMessageBytes) {
        reply.reset();
    }
    // The frame's value tells an empty reply (1) from no reply (0), since both have an empty
    // payload.
    detail::sendAll(connection,
                    detail::encodeFrame(detail::kReplyMagic, reply ? 1 : 0, reply.value_or("")),
                    deadline);
}

} // namespace plat
