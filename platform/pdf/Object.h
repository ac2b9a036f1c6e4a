#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::pdf {

class Document;

namespace detail {
struct ObjectState;
}

// The nine kinds of PDF object. Anything else the parser meets reads as null.
enum class ObjectKind {
    kNull,
    kBoolean,
    kInteger,
    kReal,
    kName,
    kString,
    kArray,
    kDictionary,
    kStream,
};

// Identity of an indirect object: its object and generation number. Direct objects have the
// zero identity, since nothing else can refer to them.
struct ObjectId {
    int number = 0;
    int generation = 0;

    bool isIndirect() const { return number != 0; }
    auto operator<=>(const ObjectId&) const = default;
};

struct ObjectIdHash {
    std::size_t operator()(const ObjectId& id) const noexcept {
        return std::hash<std::uint64_t>{}(
            (std::uint64_t{static_cast<std::uint32_t>(id.number)} << 32) |
            static_cast<std::uint32_t>(id.generation));
    }
};

// A handle to one object of an open Document, references already resolved (a reference to a
// missing object reads as null). Cheap to copy. Not thread-safe: use handles of one document
// on one thread at a time. After the document is closed every handle reads as null.
// Readers of the wrong kind answer the empty value (false, 0, empty text, no elements).
class Object {
public:
    // The null object.
    Object() = default;

    ObjectKind kind() const;
    bool isNull() const { return kind() == ObjectKind::kNull; }
    // Zero for direct objects.
    ObjectId id() const;

    bool booleanValue() const;
    std::int64_t integerValue() const;
    // The real as written in the file, parsed without the locale.
    double realValue() const;
    // The name's bytes without its "/", number-sign escapes undone.
    std::string name() const;
    // The string's bytes: escapes and hexadecimal form undone, decrypted.
    std::string stringBytes() const;

    // Arrays.
    std::size_t count() const;
    // Null outside the array.
    Object element(std::size_t index) const;
    std::vector<Object> elements() const;

    // Dictionaries, and a stream's dictionary: keys without "/", in key order. Entries whose
    // value is null count as absent.
    std::vector<std::pair<std::string, Object>> entries() const;
    // Null when absent.
    Object entry(std::string_view key) const;

    // Streams: the dictionary, and the data as stored (decrypted, still filtered). Nothing when
    // the data cannot be read.
    Object streamDictionary() const;
    std::optional<std::vector<std::uint8_t>> rawStreamData() const;

    // Same underlying object (indirect objects: same identity).
    bool sameObject(const Object& other) const;

private:
    friend struct detail::ObjectState;
    friend class Document;
    explicit Object(std::shared_ptr<const detail::ObjectState> state) : state_(std::move(state)) {}

    std::shared_ptr<const detail::ObjectState> state_;
};

} // namespace plat::pdf
