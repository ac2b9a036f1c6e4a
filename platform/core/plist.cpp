/*
 * Translates property lists to and from Value trees by way of libplist's node tree. Reading bounds
 * the raw bytes first, lets the library parse them, then copies the nodes recursively into Values;
 * writing builds a node tree and hands it to one of two library writers. Failure travels as nil on
 * the way in and as a null pointer on the way out, and one bad element fails the whole list.
 */
#include "platform/core/plist.h"

#include "platform/core/detail/plistShape.h"
#include "platform/core/fileSystem.h"
#include "platform/core/utf.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace plat {

namespace {

// Property-list dates count from 2001-01-01 00:00:00 UTC.
constexpr double kPlistEpochIn1970 = 978307200.0;

// plist_free releases the node with everything below it, so a PlistPtr may hold only a root or a
// node not yet attached to a parent.
struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

struct CharFree {
    void operator()(char* p) const { std::free(p); }
};
using CharPtr = std::unique_ptr<char, CharFree>;

// The node stays owned by the caller's tree. Nil can serve as the error result because no node
// kind handled here maps to it; a container passes it upwards, so exceeding the depth anywhere
// gives nil for the whole list.
Value fromPlist(plist_t node, bool mutableContainers, int depth, const PlistLimits& limits) {
    if (node == nullptr || depth > limits.maxDepth) {
        return {};
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // Signed integers are stored as their two's-complement bit pattern.
        return Value(static_cast<std::int64_t>(u));
    }
    // The value does not remember that it was a UID: writing it again produces an ordinary
    // integer.
    case PLIST_UID: {
        uint64_t u = 0;
        plist_get_uid_val(node, &u);
        return Value(u);
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING: {
        // The pointer form: plist_get_string_val aborts on a text holding a U+0000.
        uint64_t length = 0;
        // This pointer belongs to the node and must not be freed, unlike the data and key buffers
        // below, which are copies made for the caller.
        const char* text = plist_get_string_ptr(node, &length);
        std::string value =
            text != nullptr ? std::string(text, static_cast<std::size_t>(length)) : std::string();
        // A list's texts are Unicode: bytes that are not UTF-8, or a U+0000, could not be
        // written back (the binary form cannot hold them) and make no property list.
        if (!isValidUtf8(value) || value.find('\0') != std::string::npos) {
            return {};
        }
        return Value(std::move(value));
    }
    case PLIST_DATA: {
        char* raw = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &raw, &length);
        CharPtr d(raw);
        const auto* begin = reinterpret_cast<const std::uint8_t*>(d.get());
        return Value(d ? Value::Data(begin, begin + length) : Value::Data());
    }
    case PLIST_DATE: {
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // A stored 0 seconds and 500000 microseconds become 978307200.5 seconds since 1970.
        return Value(Value::Date{kPlistEpochIn1970 + sec + usec / 1e6});
    }
    case PLIST_ARRAY: {
        Value::ArrayItems items;
        const uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) {
            Value item =
                fromPlist(plist_array_get_item(node, i), mutableContainers, depth + 1, limits);
            // Dropping just this item would shift the index of every later one, so the array is
            // given up instead.
            if (item.isNil()) {
                return {};
            }
            items.push_back(std::move(item));
        }
        return Value::array(std::move(items), mutableContainers);
    }
    case PLIST_DICT: {
        Value::DictionaryItems entries;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* rawKey = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &rawKey, &item);
            // Taken over before the end check, so the key is freed on every way out of the round.
            CharPtr key(rawKey);
            if (item == nullptr) {
                break;
            }
            Value v = fromPlist(item, mutableContainers, depth + 1, limits);
            if (v.isNil() || !key || !isValidUtf8(key.get())) {
                // The iterator is a bare allocation with no owner type, so both exits of the loop
                // have to free it.
                std::free(it);
                return {};
            }
            entries.insert_or_assign(std::string(key.get()), std::move(v));
        }
        std::free(it);
        return Value::dictionary(std::move(entries), mutableContainers);
    }
    default:
        return {};
    }
}

// nullptr when the value cannot be written.
PlistPtr toPlist(const Value& value, int depth) {
    if (depth > Value::kMaxDepth) {
        return nullptr;
    }
    switch (value.type()) {
    case Value::Type::kNil:
        return nullptr;
    case Value::Type::kBool:
        return PlistPtr(plist_new_bool(*value.asBool() ? 1 : 0));
    case Value::Type::kInteger:
        return PlistPtr(plist_new_uint(static_cast<uint64_t>(*value.asInteger())));
    case Value::Type::kReal:
        return PlistPtr(plist_new_real(*value.asReal()));
    case Value::Type::kString:
        return PlistPtr(plist_new_string(value.asString()->c_str()));
    case Value::Type::kData: {
        const Value::Data& d = *value.asData();
        return PlistPtr(plist_new_data(reinterpret_cast<const char*>(d.data()), d.size()));
    }
    case Value::Type::kDate: {
        const double since = value.asDate()->secondsSince1970 - kPlistEpochIn1970;
        // Rounding down keeps the fraction non-negative: -0.25 s becomes whole -1 and 750000
        // microseconds, which reading adds up to -0.25 again.
        const double whole = std::floor(since);
        // Converting a double outside the int32_t range is undefined, so the range is tested
        // first. NaN would pass both comparisons, hence the isfinite test.
        if (!std::isfinite(since) || whole < std::numeric_limits<int32_t>::min() ||
            whole > std::numeric_limits<int32_t>::max()) {
            return nullptr;
        }
        const auto usec = static_cast<int32_t>(std::lround((since - whole) * 1e6));
        return PlistPtr(plist_new_date(static_cast<int32_t>(whole), usec));
    }
    case Value::Type::kArray: {
        PlistPtr out(plist_new_array());
        for (const Value& item : value.items()) {
            PlistPtr p = toPlist(item, depth + 1);
            if (!p) {
                return nullptr;
            }
            // The array takes ownership, so the pointer is released; keeping it would free the
            // node twice. On an early return, out frees the items appended so far.
            plist_array_append_item(out.get(), p.release());
        }
        return out;
    }
    case Value::Type::kDictionary: {
        PlistPtr out(plist_new_dict());
        // The callback cannot stop the iteration, so after the first failure the flag turns the
        // remaining calls into no-ops and the partial dictionary is dropped afterwards.
        bool failed = false;
        value.forEachEntry([&](const std::string& key, const Value& item) {
            PlistPtr p = failed ? nullptr : toPlist(item, depth + 1);
            if (!p) {
                failed = true;
                return;
            }
            plist_dict_set_item(out.get(), key.c_str(), p.release());
        });
        if (failed) {
            return nullptr;
        }
        return out;
    }
    }
    return nullptr;
}

} // namespace

Value readPlist(std::string_view bytes, bool mutableContainers, const PlistLimits& limits) {
    // The library takes a 32-bit length. Without the last test a size of 2^32 + 10 would be passed
    // on as 10.
    if (bytes.empty() || bytes.size() > limits.maxBytes ||
        bytes.size() > std::numeric_limits<uint32_t>::max()) {
        return {};
    }
    // Elements of the XML form: <plist>, one per container level and the innermost scalar.
    const auto depth = static_cast<std::size_t>(std::max(limits.maxDepth, 0));
    const bool inBounds = bytes.starts_with("bplist")
                              ? detail::binaryPlistWithinBounds(bytes, depth, limits.maxNodes)
                              : detail::xmlPlistWithinDepth(bytes, depth + 3);
    if (!inBounds) {
        return {};
    }
    // Stays null when the parser delivers no tree, and fromPlist answers nil for that.
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
    PlistPtr root(raw);
    return fromPlist(root.get(), mutableContainers, 0, limits);
}

Value readPlistFile(const std::filesystem::path& path, bool mutableContainers,
                    const PlistLimits& limits) {
    const auto bytes = readFile(path.string(), nullptr, limits.maxBytes);
    // A file that cannot be read and one that holds no property list both give nil, so callers
    // cannot tell them apart.
    return bytes ? readPlist(*bytes, mutableContainers, limits) : Value();
}

namespace {

using PlistWriter = decltype(&plist_to_xml);

// Both output forms share this path, since the two library writers have the same signature.
// Success is judged by the buffer: raw is still null if the writer produced nothing.
std::optional<std::string> writePlist(const Value& value, PlistWriter write) {
    PlistPtr p = toPlist(value, 0);
    if (!p) {
        return std::nullopt;
    }
    char* raw = nullptr;
    uint32_t length = 0;
    write(p.get(), &raw, &length);
    CharPtr bytes(raw);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes.get(), length);
}

} // namespace

std::optional<std::string> writePlistXml(const Value& value) {
    return writePlist(value, plist_to_xml);
}

std::optional<std::string> writePlistBinary(const Value& value) {
    return writePlist(value, plist_to_bin);
}

} // namespace plat
