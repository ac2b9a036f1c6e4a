#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Sends one request to the local message port of that name and waits for its reply: at most
// `sendLimit` to deliver the request, then at most `replyLimit` for the answer. nullopt when no
// port of that name is listening (at once), when the port belongs to another user, when it
// gives no reply, or at a limit.
std::optional<std::string> sendPortRequest(std::string_view portName, std::int32_t messageId,
                                           std::string_view data,
                                           std::chrono::milliseconds sendLimit,
                                           std::chrono::milliseconds replyLimit);

} // namespace plat
