/*
 * Carries requests between processes as raw bytes over named ports, in both directions. On the
 * answering side, setupMessagePort wraps a handler in a lambda that turns strings into byte arrays
 * and back, and keeps the port in a process-wide map. On the asking side, the text and dictionary
 * variants encode their argument, go through dataWithPortRequest and decode what comes back, so
 * the time limits are applied in one place.
 */
#include "foundation/messagePorts.h"

#include "foundation/textUtils.h"
#include "platform/core/plist.h"
#include "platform/core/portRequest.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

namespace qv {

namespace {

constexpr std::chrono::seconds kRequestLimit{1000};

// The ports this plug-in set up; they stay until the process ends.
struct Ports {
    // Guards byName. It is taken only for the insertion, not while a port is being created.
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<plat::LocalMessagePort>> byName;
};

Ports& ports() {
    static Ports p;
    return p;
}

std::string asBytes(const plat::Value::Data& data) {
    return std::string(data.begin(), data.end());
}

} // namespace

void setupMessagePort(const std::string& portName, MessagePortHandler handler) {
    // The lambda owns the handler, so requests can still be answered after the caller's own object
    // is gone.
    auto port = plat::LocalMessagePort::create(
        portName,
        [handler = std::move(handler)](std::int32_t id,
                                       const std::string& bytes) -> std::optional<std::string> {
            const auto reply =
                messagePortCallback(handler, id, plat::Value::Data(bytes.begin(), bytes.end()));
            if (!reply) {
                return std::nullopt;
            }
            return asBytes(*reply);
        });
    if (!port) {
        return;
    }
    auto& p = ports();
    std::lock_guard lock(p.mutex);
    // Storing the pointer keeps the port alive; without it the port would be destroyed on return.
    p.byName[portName] = std::move(port);
}

std::optional<plat::Value::Data> messagePortCallback(const MessagePortHandler& handler,
                                                     std::int32_t messageId,
                                                     const plat::Value::Data& data) {
    if (!handler) {
        return std::nullopt;
    }
    // Catches every type of exception, so nothing a handler throws travels on into the port's
    // thread.
    try {
        return handler(messageId, data);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<plat::Value::Data> dataWithPortRequest(const std::string& portName,
                                                     std::int32_t messageId,
                                                     const plat::Value::Data& data) {
    const auto reply =
        plat::sendPortRequest(portName, messageId, asBytes(data), kRequestLimit, kRequestLimit);
    // Tests for a reply, not for content: a reply of zero bytes comes back as empty data, not as
    // nullopt.
    if (!reply) {
        return std::nullopt;
    }
    return plat::Value::Data(reply->begin(), reply->end());
}

std::optional<std::string> stringWithPortRequest(const std::string& portName,
                                                 std::int32_t messageId, const std::string& text) {
    const auto reply =
        dataWithPortRequest(portName, messageId, plat::Value::Data(text.begin(), text.end()));
    if (!reply) {
        return std::nullopt;
    }
    return stringWithData(*reply);
}

plat::Value dictWithPortRequest(const std::string& portName, std::int32_t messageId,
                                const plat::Value& dictionary) {
    const auto xml = plat::writePlistXml(dictionary);
    if (!xml) {
        return {};
    }
    const auto reply =
        dataWithPortRequest(portName, messageId, plat::Value::Data(xml->begin(), xml->end()));
    if (!reply) {
        return {};
    }
    // The view borrows the bytes of reply, which stays alive until readPlist has returned.
    return plat::readPlist(
        std::string_view(reinterpret_cast<const char*>(reply->data()), reply->size()));
}

} // namespace qv
