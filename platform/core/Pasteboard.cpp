/*
 * Stores typed values on named boards that the whole process shares through one registry. Setters
 * wrap their argument in a Value and hand it to put, which stores it, counts the change and then
 * tells the write observer; readers take a Value from get and convert it. The registry, the
 * observer slot and each board have their own mutex, and put never holds two of them at once.
 */
#include "platform/core/Pasteboard.h"

#include <map>

namespace plat {

namespace {

// The name the platform gives its general pasteboard.
constexpr std::string_view kGeneralName = "Apple CFPasteboard general";

struct Registry {
    std::mutex mutex;
    // The transparent comparator lets find take a string_view without building a string first.
    std::map<std::string, std::shared_ptr<Pasteboard>, std::less<>> boards;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

std::shared_ptr<Pasteboard> Pasteboard::general() {
    return withName(kGeneralName);
}

std::shared_ptr<Pasteboard> Pasteboard::withName(std::string_view name) {
    auto& r = registry();
    // Held over both the lookup and the insertion, so two threads that ask for the same new name
    // get the same board.
    std::lock_guard lock(r.mutex);
    auto it = r.boards.find(name);
    if (it == r.boards.end()) {
        it = r.boards.emplace(std::string(name), std::make_shared<Pasteboard>(std::string(name)))
                 .first;
    }
    return it->second;
}

Pasteboard::Pasteboard(std::string name) : name_(std::move(name)) {}

std::int64_t Pasteboard::clearContents() {
    std::lock_guard lock(mutex_);
    contents_.clear();
    // The count goes up even when the board was already empty, and it never restarts, so a reader
    // can compare it with an earlier value.
    return ++changeCount_;
}

std::int64_t Pasteboard::changeCount() const {
    std::lock_guard lock(mutex_);
    return changeCount_;
}

std::vector<std::string> Pasteboard::types() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> result;
    result.reserve(contents_.size());
    for (const auto& entry : contents_) {
        result.push_back(entry.first);
    }
    return result;
}

bool Pasteboard::setString(std::string_view text, std::string_view type) {
    return put(type, Value(text));
}

bool Pasteboard::setPropertyList(const Value& plist, std::string_view type) {
    if (plist.isNil()) {
        return false;
    }
    // Copied in, immutable, so no writer can change what readers see.
    return put(type, plist.deepCopy(false));
}

bool Pasteboard::setData(Value::Data bytes, std::string_view type) {
    return put(type, Value(std::move(bytes)));
}

bool Pasteboard::setFileNames(const std::vector<std::string>& paths) {
    Value::ArrayItems items;
    items.reserve(paths.size());
    for (const auto& p : paths) {
        items.emplace_back(p);
    }
    // An empty list of paths is still written, as an empty array, and counts as a change.
    return put(kFileNamesType, Value::immutableArray(std::move(items)));
}

std::optional<std::string> Pasteboard::string(std::string_view type) const {
    const auto v = get(type);
    if (!v || !v->isString()) {
        return std::nullopt;
    }
    return *v->asString();
}

std::optional<Value> Pasteboard::propertyList(std::string_view type) const {
    auto v = get(type);
    if (!v) {
        return std::nullopt;
    }
    // A fresh mutable tree per reader, like one read back from serialised bytes.
    return v->deepCopy(true);
}

std::optional<Value::Data> Pasteboard::data(std::string_view type) const {
    const auto v = get(type);
    if (!v) {
        return std::nullopt;
    }
    if (const auto* bytes = v->asData()) {
        return *bytes;
    }
    // A string is handed out as its raw bytes without a terminator: "abc" gives three bytes.
    // Content that is neither data nor a string gives nullopt.
    if (const auto* text = v->asString()) {
        return Value::Data(text->begin(), text->end());
    }
    return std::nullopt;
}

std::vector<std::string> Pasteboard::fileNames() const {
    std::vector<std::string> names;
    const auto v = get(kFileNamesType);
    if (v) {
        for (const auto& item : v->items()) {
            if (const auto* s = item.asString()) {
                names.push_back(*s);
            }
        }
    }
    return names;
}

namespace {

std::mutex& observerMutex() {
    static std::mutex m;
    return m;
}

Pasteboard::WriteObserver& observerSlot() {
    static Pasteboard::WriteObserver observer;
    return observer;
}

} // namespace

// Replaces the one observer of all boards. A write that has already copied the old observer may
// still call it after this returns.
void Pasteboard::setWriteObserver(WriteObserver observer) {
    std::lock_guard lock(observerMutex());
    observerSlot() = std::move(observer);
}

bool Pasteboard::put(std::string_view type, Value value) {
    if (type.empty()) {
        return false;
    }
    WriteObserver observer;
    {
        std::lock_guard lock(observerMutex());
        // Copied so that the call below needs no lock; an observer can then read the board or
        // replace itself without deadlock.
        observer = observerSlot();
    }
    // The observer sees the value as stored; it runs outside the lock.
    std::optional<Value> seen;
    if (observer) {
        // Must be taken before the value is moved into the contents, and is skipped when nobody
        // listens.
        seen = value;
    }
    {
        std::lock_guard lock(mutex_);
        ++changeCount_;
        bool replaced = false;
        for (auto& entry : contents_) {
            if (entry.first == type) {
                // Replaced in place to keep the order that types() reports: writing A, B, then A
                // again still lists A, B.
                entry.second = std::move(value);
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            contents_.emplace_back(std::string(type), std::move(value));
        }
    }
    if (observer) {
        // Another thread may have written since the lock was released, so the board can already
        // hold something newer than the value passed here.
        observer(*this, type, *seen);
    }
    return true;
}

std::optional<Value> Pasteboard::get(std::string_view type) const {
    std::lock_guard lock(mutex_);
    for (const auto& entry : contents_) {
        if (entry.first == type) {
            return entry.second;
        }
    }
    return std::nullopt;
}

} // namespace plat
