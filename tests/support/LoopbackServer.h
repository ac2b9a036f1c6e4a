/*
 * Runs a tiny HTTP server on a thread of its own, so that loader tests can talk to a real socket.
 * The constructor binds and listens before it starts the thread, so url() is usable at once. For
 * each connection the thread reads one request, records it, asks the handler for the answer and
 * sends it. The waiting loops poll an atomic stop flag, which the destructor sets before it joins
 * the thread. The recorded requests are the other state shared with the test's thread, guarded by
 * a mutex.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 for URL loader tests: one connection at a time, each
// answered by the handler's pieces (written with a short pause between them) and then closed.
// An empty list keeps the connection open without answering until the server stops.
class LoopbackServer {
public:
    struct Request {
        std::string method;
        // The request target as sent, including any query: "GET /a?b HTTP/1.1" gives "/a?b".
        std::string path;
        // A header that is sent twice keeps its last value.
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
    };
    using Handler = std::function<std::vector<std::string>(const Request&)>;

    explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, and getsockname then reads back which one it
        // was.
        address.sin_port = 0;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listen_, 8);
        socklen_t length = sizeof address;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, since the thread uses the listening socket at once.
        thread_ = std::thread([this] { serve(); });
    }
    // Joins before closing the socket, because the thread still polls it until it sees the flag. A
    // handler that is running is waited for.
    ~LoopbackServer() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    // The thread holds a pointer to this object, so a copy could not share it.
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string url(const std::string& path, const std::string& userInfo = "") const {
        return "http://" + (userInfo.empty() ? "" : userInfo + "@") +
               "127.0.0.1:" + std::to_string(port_) + path;
    }
    // Returns a copy taken under the lock, because the server thread may append at the same time.
    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // Waits at most 20 ms, so that the loops around it look at the stop flag again soon. A closed
    // connection also counts as readable, and recv then reports the end.
    bool readable(int fd) const {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 20) > 0;
    }

    void serve() {
        while (!stop_) {
            if (!readable(listen_)) {
                continue;
            }
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd >= 0) {
                handle(fd);
                ::close(fd);
            }
        }
    }

    void handle(int fd) {
        std::string in;
        char buffer[4096];
        size_t headerEnd = std::string::npos;
        // Searches everything received so far, so a blank line split between two reads is still
        // found. The position stays npos if the server is stopped first.
        while (!stop_ && (headerEnd = in.find("\r\n\r\n")) == std::string::npos) {
            if (!readable(fd)) {
                continue;
            }
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            // A peer that leaves before the end of its headers is dropped without a record.
            if (n <= 0) {
                return;
            }
            in.append(buffer, static_cast<size_t>(n));
        }
        if (headerEnd == std::string::npos) {
            return;
        }
        Request request;
        const std::string head = in.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        request.method = first.substr(0, first.find(' '));
        request.path = first.substr(first.find(' ') + 1);
        request.path = request.path.substr(0, request.path.find(' '));
        while (lineEnd != std::string::npos) {
            // On the last line this is npos; the count below is then very large, and substr stops
            // at the end of the text.
            const size_t next = head.find("\r\n", lineEnd + 2);
            const std::string line = head.substr(lineEnd + 2, next - lineEnd - 2);
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (char& c : name) {
                    // tolower needs a value in the range of unsigned char, and a plain char may be
                    // negative.
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                request.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
            }
            lineEnd = next;
        }
        // The read that completed the headers may already have brought part of the body.
        request.body = in.substr(headerEnd + 4);
        const size_t expected = request.headers.count("content-length") != 0
                                    ? std::stoul(request.headers["content-length"])
                                    : 0;
        while (!stop_ && request.body.size() < expected) {
            if (!readable(fd)) {
                continue;
            }
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            // A body cut short is still recorded and answered.
            if (n <= 0) {
                break;
            }
            request.body.append(buffer, static_cast<size_t>(n));
        }
        {
            // Recorded before the answer goes out, so a client that has its response finds the
            // request in requests(). The lock ends before the handler runs, so the handler may
            // call requests() itself.
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        // The pieces are sent as they are, so the handler supplies the status line and headers
        // too.
        const std::vector<std::string> pieces = handler_(request);
        // This occupies the only server thread, so no other connection is served until the stop.
        if (pieces.empty()) {
            while (!stop_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return;
        }
        // The pause makes it likely that the client receives the pieces in separate reads.
        // MSG_NOSIGNAL keeps a client that has already gone from ending the process with SIGPIPE.
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            }
            ::send(fd, pieces[i].data(), pieces[i].size(), MSG_NOSIGNAL);
        }
        ::shutdown(fd, SHUT_WR);
    }

    Handler handler_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    // Mutable so that the const requests() can lock it.
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};
