#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/core/detail/UniqueFd.h"

namespace plat {

// Answers a request: message identifier and request bytes in, reply bytes out (nullopt: no
// reply).
using MessagePortHandler =
    std::function<std::optional<std::string>(std::int32_t messageId, const std::string& data)>;

// A named local message port: a local socket in the user's private folder that answers
// requests from processes of the same user only (anyone else is disconnected unanswered).
// Requests are answered one after the other on the port's own thread; a handler that throws
// gives no reply. Destroying the port stops the thread and removes the name.
class LocalMessagePort {
public:
    // nullptr when the name is invalid or taken by a live port, or the socket cannot be made.
    static std::unique_ptr<LocalMessagePort> create(std::string_view name,
                                                    MessagePortHandler handler);
    ~LocalMessagePort();
    LocalMessagePort(const LocalMessagePort&) = delete;
    LocalMessagePort& operator=(const LocalMessagePort&) = delete;

    const std::string& name() const { return name_; }

private:
    struct Token {
        explicit Token() = default;
    };

public:
    // Made only through create (the token is private).
    LocalMessagePort(Token, std::string name, std::string path, detail::UniqueFd listener,
                     detail::UniqueFd stop, MessagePortHandler handler);

private:
    void serve();
    void answer(int connection);

    std::string name_;
    std::string path_;
    detail::UniqueFd listener_;
    detail::UniqueFd stop_; // eventfd that wakes the thread to end
    MessagePortHandler handler_;
    std::thread thread_;
};

} // namespace plat
