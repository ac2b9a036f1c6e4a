/*
 * Translates between JSON text and Value trees, with the nlohmann tree as the step in between.
 * Reading checks the size, watches the nesting during the parse and only then converts
 * recursively; writing converts recursively and then dumps. The recursive helpers report trouble
 * by throwing, and the two public functions turn that into nullopt plus a message.
 */
#include "platform/core/json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace plat {

namespace {

using Json = nlohmann::json;

bool setError(std::string* error, std::string why) {
    if (error != nullptr) {
        *error = std::move(why);
    }
    return false;
}

// The root is at depth 0 and each container adds one. A throw abandons the whole conversion, so no
// partly built value is returned. The mutability flag is handed down unchanged, which makes nested
// containers like the outer one.
Value fromJson(const Json& j, bool mutableContainers, int depth) {
    if (depth > Value::kMaxDepth) {
        throw std::length_error("JSON nested too deeply");
    }
    switch (j.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return {};
    case Json::value_t::boolean:
        return Value(j.get<bool>());
    case Json::value_t::number_integer:
        return Value(j.get<std::int64_t>());
    // The parser stores non-negative integers as unsigned and negative ones as signed, so 5
    // arrives here and -5 in the case above.
    case Json::value_t::number_unsigned:
        return Value(j.get<std::uint64_t>()); // saturates beyond the 64-bit signed range
    case Json::value_t::number_float:
        return Value(j.get<double>());
    case Json::value_t::string:
        return Value(j.get_ref<const std::string&>());
    case Json::value_t::binary:
        return Value(Value::Data(j.get_binary().begin(), j.get_binary().end()));
    case Json::value_t::array: {
        Value::ArrayItems items;
        items.reserve(j.size());
        for (const Json& e : j) {
            items.push_back(fromJson(e, mutableContainers, depth + 1));
        }
        return Value::array(std::move(items), mutableContainers);
    }
    case Json::value_t::object: {
        Value::DictionaryItems entries;
        for (const auto& [k, e] : j.items()) {
            entries.insert_or_assign(k, fromJson(e, mutableContainers, depth + 1));
        }
        return Value::dictionary(std::move(entries), mutableContainers);
    }
    }
    return {};
}

Json toJson(const Value& v, int depth) {
    if (depth > Value::kMaxDepth) {
        throw std::length_error("value nested too deeply for JSON");
    }
    switch (v.type()) {
    case Value::Type::kNil:
        return nullptr;
    case Value::Type::kBool:
        return *v.asBool();
    case Value::Type::kInteger:
        return *v.asInteger();
    case Value::Type::kReal: {
        const double d = *v.asReal();
        // dump() writes NaN and infinity as null, so without this check a number would silently
        // read back as nil.
        if (!std::isfinite(d)) {
            throw std::domain_error("JSON cannot hold a non-finite number");
        }
        return d;
    }
    case Value::Type::kString:
        return *v.asString();
    case Value::Type::kData:
        throw std::domain_error("JSON cannot hold data");
    case Value::Type::kDate:
        throw std::domain_error("JSON cannot hold a date");
    case Value::Type::kArray: {
        Json out = Json::array();
        for (const Value& e : v.items()) {
            out.push_back(toJson(e, depth + 1));
        }
        return out;
    }
    case Value::Type::kDictionary: {
        Json out = Json::object();
        v.forEachEntry(
            [&](const std::string& k, const Value& e) { out[k] = toJson(e, depth + 1); });
        return out;
    }
    }
    return nullptr;
}

} // namespace

std::optional<Value> readJson(std::string_view text, bool mutableContainers, std::string* error,
                              const JsonLimits& limits) {
    if (text.size() > limits.maxBytes) {
        setError(error, "JSON text is too large");
        return std::nullopt;
    }
    bool tooDeep = false;
    // Returning false makes the parser discard values, but it still reads on to the end of the
    // text. The flag keeps the cause, because a tree with discarded parts could otherwise pass for
    // a result.
    const Json::parser_callback_t watchDepth = [&](int depth, Json::parse_event_t, Json&) -> bool {
        if (depth > limits.maxDepth) {
            tooDeep = true;
        }
        return !tooDeep;
    };
    try {
        const Json j = Json::parse(text, watchDepth, true);
        if (tooDeep) {
            setError(error, "JSON text is nested too deeply");
            return std::nullopt;
        }
        // The text "null" gives an optional that holds nil, which callers must tell apart from the
        // nullopt of a failure.
        return fromJson(j, mutableContainers, 0);
    } catch (const std::exception& e) {
        // A syntax error met after the depth limit was passed is still reported as the depth
        // problem, which came first.
        setError(error, tooDeep ? "JSON text is nested too deeply" : e.what());
        return std::nullopt;
    }
}

std::optional<std::string> writeJson(const Value& value, const JsonWriteOptions& options,
                                     std::string* error) {
    try {
        // An indent of -1 selects the compact form on one line. dump() throws on a string that is
        // not UTF-8, so it has to stay inside the try.
        return toJson(value, 0).dump(options.pretty ? 2 : -1);
    } catch (const std::exception& e) {
        setError(error, e.what());
        return std::nullopt;
    }
}

} // namespace plat
