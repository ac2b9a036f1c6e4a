#pragma once

#include "platform/core/LocalMessagePort.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>

// A request and reply channel over named local message ports. A port answers processes of the
// same user only. None of the system's own code uses it.
namespace qv {

using MessagePortHandler = std::function<std::optional<plat::Value::Data>(
    std::int32_t messageId, const plat::Value::Data& data)>;

// Creates a local port under the name that lives for the rest of the process; its requests are
// answered on the port's own thread through messagePortCallback. Nothing happens when the name
// is taken or invalid.
void setupMessagePort(const std::string& portName, MessagePortHandler handler);

// Calls the handler with the identifier and the data; its result is the reply. No handler (or
// one that throws): no reply.
std::optional<plat::Value::Data> messagePortCallback(const MessagePortHandler& handler,
                                                     std::int32_t messageId,
                                                     const plat::Value::Data& data);

// Sends the request to the port of that name, with a send limit and a reply limit of 1000
// seconds each; the reply, nullopt when there is no such port (at once) or no reply.
std::optional<plat::Value::Data> dataWithPortRequest(const std::string& portName,
                                                     std::int32_t messageId,
                                                     const plat::Value::Data& data);
// The text as UTF-8 through dataWithPortRequest; the reply as text (stringWithData), nullopt
// when there is none.
std::optional<std::string> stringWithPortRequest(const std::string& portName,
                                                 std::int32_t messageId, const std::string& text);
// The dictionary as an XML property list through dataWithPortRequest; the reply read as a
// property list. Nil when the dictionary cannot be written, there is no reply or it is no
// property list.
plat::Value dictWithPortRequest(const std::string& portName, std::int32_t messageId,
                                const plat::Value& dictionary);

} // namespace qv
