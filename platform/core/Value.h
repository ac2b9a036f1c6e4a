#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace plat {

class TextArena;

// A property-list value: nil, bool, 64-bit integer, real, string, data, date, array or
// dictionary. Scalars are held by value. Arrays and dictionaries are shared containers: copying
// a Value copies the handle, so every copy sees the same elements (the platform's reference
// semantics). A container is mutable or immutable; mutating an immutable one is a programming
// error and throws std::logic_error. Dictionaries iterate in key order (byte order of the UTF-8
// keys), so whatever is written from them comes out the same every time.
//
// Constructors are explicit: a literal never turns silently into the wrong kind of value.
// Containers must not hold themselves; deepCopy and operator== refuse (std::logic_error) past
// kMaxDepth levels rather than recurse forever.
class Value {
public:
    enum class Type { kNil, kBool, kInteger, kReal, kString, kData, kDate, kArray, kDictionary };

    using Data = std::vector<std::uint8_t>;
    using ArrayItems = std::vector<Value>;
    using DictionaryItems = std::map<std::string, Value, std::less<>>;
    // Names in key order without repeats, shared by many dictionaries of texts.
    using SharedKeys = std::shared_ptr<const std::vector<std::string>>;

    // A point in time, seconds since 1970-01-01 00:00:00 UTC (fractions allowed).
    struct Date {
        double secondsSince1970 = 0;
        auto operator<=>(const Date&) const = default;
    };

    static constexpr int kMaxDepth = 512;

    Value() = default; // nil
    explicit Value(bool b) : v_(b) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) explicit Value(T i)
        : v_(saturate(i)) {}
    explicit Value(double d) : v_(d) {}
    explicit Value(std::string s) : v_(std::move(s)) {}
    explicit Value(std::string_view s) : v_(std::string(s)) {}
    explicit Value(const char* s) : v_(std::string(s)) {}
    explicit Value(Data d) : v_(std::move(d)) {}
    explicit Value(Date d) : v_(d) {}

    // New containers. Mutable unless said otherwise.
    static Value array(ArrayItems items = {}, bool isMutable = true);
    static Value dictionary(DictionaryItems items = {}, bool isMutable = true);
    // A mutable dictionary mapping keys[i] to the text texts[i]: the keys are shared, the texts
    // held in one block, so a table of many such records costs little more than its texts.
    // Reads see an ordinary dictionary; the first change makes it one. Throws
    // std::invalid_argument when the counts differ, std::length_error past 4 GB of text.
    static Value textDictionary(const SharedKeys& keys, std::span<const std::string_view> texts);
    // The same with the dictionary and its texts cut from `arena`: no allocation of its own,
    // for tables of many records. The dictionary keeps its part of the arena alive.
    static Value textDictionary(const SharedKeys& keys, std::span<const std::string_view> texts,
                                TextArena& arena);
    static Value immutableArray(ArrayItems items) { return array(std::move(items), false); }
    static Value immutableDictionary(DictionaryItems items) {
        return dictionary(std::move(items), false);
    }

    Type type() const;
    bool isNil() const { return type() == Type::kNil; }
    bool isBool() const { return type() == Type::kBool; }
    bool isInteger() const { return type() == Type::kInteger; }
    bool isReal() const { return type() == Type::kReal; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return type() == Type::kString; }
    bool isData() const { return type() == Type::kData; }
    bool isDate() const { return type() == Type::kDate; }
    bool isArray() const { return type() == Type::kArray; }
    bool isDictionary() const { return type() == Type::kDictionary; }
    // True for a mutable array or dictionary; false for everything else.
    bool isMutable() const;
    static const char* typeName(Type t);

    // Typed reads: nullopt or nullptr when the value is of another kind.
    std::optional<bool> asBool() const;
    std::optional<std::int64_t> asInteger() const;
    std::optional<double> asReal() const; // integers widen
    // Pointers into the value itself: not offered on temporaries, whose text dies at once.
    const std::string* asString() const&;
    const std::string* asString() const&& = delete;
    const Data* asData() const&;
    const Data* asData() const&& = delete;
    // A copy of the text, for temporaries: map.get("k").stringValue().
    std::optional<std::string> stringValue() const;
    std::optional<Date> asDate() const;

    // Array access. Reading a non-array gives size 0 and nil items; writing one throws.
    std::size_t size() const;          // elements of an array or entries of a dictionary, else 0
    Value at(std::size_t index) const; // nil when out of range
    const ArrayItems& items() const;   // empty for a non-array
    void append(Value v);
    void insert(std::size_t index, Value v); // index clamped to the end
    void set(std::size_t index, Value v);    // throws std::out_of_range past the end
    void removeAt(std::size_t index);        // nothing past the end
    void clear();                            // arrays and dictionaries

    // Dictionary access. Reading a non-dictionary gives nil; writing one throws.
    Value get(std::string_view key) const; // nil when absent
    bool contains(std::string_view key) const;
    const DictionaryItems& entries() const; // empty for a non-dictionary
    // Every entry in key order; unlike entries(), a text dictionary is not expanded for it.
    void forEachEntry(const std::function<void(const std::string&, const Value&)>& visit) const;
    std::vector<std::string> keys() const;   // in key order
    void set(std::string_view key, Value v); // a nil value removes the key
    void remove(std::string_view key);

    // A new tree with the same contents: every container copied, none shared with this one.
    Value deepCopy(bool mutableContainers = true) const;

    // Deep equality: same kind, same scalar, same elements. An integer never equals a real.
    bool operator==(const Value& other) const;
    // True when both are the same container (or equal scalars).
    bool isSameObject(const Value& other) const;

private:
    struct ArrayBox {
        ArrayItems items;
        bool isMutable = true;
    };
    struct DictBox {
        DictionaryItems entries;
        bool isMutable = true;
        // A text dictionary until its first change: `keys` and the block of `texts` (the end
        // offset of each text as 32 bits, then the bytes) stand for `entries`, which are built
        // once, on the first call that needs them.
        SharedKeys keys;
        std::shared_ptr<const char[]> texts;
        std::once_flag expanded;

        bool isCompact() const { return keys != nullptr; }
        std::string_view textAt(std::size_t index) const;
        const DictionaryItems& expandedEntries();
    };

    template <std::integral T>
    static std::int64_t saturate(T i) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
            if (i > static_cast<T>(INT64_MAX)) {
                return INT64_MAX;
            }
        }
        return static_cast<std::int64_t>(i);
    }

    ArrayBox& mutableArray();
    DictBox& mutableDictionary();
    Value deepCopyAt(bool mutableContainers, int depth) const;
    bool equalAt(const Value& other, int depth) const;

    std::variant<std::monostate, bool, std::int64_t, double, std::string, Data, Date,
                 std::shared_ptr<ArrayBox>, std::shared_ptr<DictBox>>
        v_;
};

} // namespace plat
