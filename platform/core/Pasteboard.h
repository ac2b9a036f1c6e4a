#pragma once

#include "platform/core/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A pasteboard: contents by type, each a string or a property list. The general pasteboard and
// every named pasteboard live in one process-wide registry in this library, so every plug-in of
// the process sees the same ones. Contents are copied in and out: a writer's later changes to
// its property list never reach the pasteboard. Safe from any thread.
class Pasteboard {
public:
    static constexpr std::string_view kStringType = "public.utf8-plain-text";
    static constexpr std::string_view kFileNamesType = "NSFilenamesPboardType";
    static constexpr std::string_view kPNGType = "public.png";

    // Told of every write, after it is made (on the writer's thread), for transcripts.
    using WriteObserver =
        std::function<void(const Pasteboard& board, std::string_view type, const Value& value)>;
    static void setWriteObserver(WriteObserver observer);

    static std::shared_ptr<Pasteboard> general();
    // The pasteboard of that name, made on first use and kept for the process's lifetime.
    static std::shared_ptr<Pasteboard> withName(std::string_view name);

    explicit Pasteboard(std::string name);
    Pasteboard(const Pasteboard&) = delete;
    Pasteboard& operator=(const Pasteboard&) = delete;

    const std::string& name() const { return name_; }

    // Removes every type; returns the new change count.
    std::int64_t clearContents();
    std::int64_t changeCount() const;
    std::vector<std::string> types() const; // in the order they were first written

    // Each setter adds or replaces one type and counts as a change. An empty type is refused.
    bool setString(std::string_view text, std::string_view type = kStringType);
    bool setPropertyList(const Value& plist, std::string_view type);
    bool setData(Value::Data bytes, std::string_view type);
    bool setFileNames(const std::vector<std::string>& paths);

    // nullopt when the type is absent or holds another kind of content.
    std::optional<std::string> string(std::string_view type = kStringType) const;
    std::optional<Value> propertyList(std::string_view type) const;
    std::optional<Value::Data> data(std::string_view type) const;
    // The string entries of the file-name list; empty when there is none.
    std::vector<std::string> fileNames() const;

private:
    bool put(std::string_view type, Value value);
    std::optional<Value> get(std::string_view type) const;

    const std::string name_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, Value>> contents_;
    std::int64_t changeCount_ = 0;
};

} // namespace plat
