/*
 * Reads and writes record entries in dictionaries and converts whole dictionaries to and from JSON
 * and XML. Numbers are stored through setStringForKey as text, so the numeric readers parse text
 * as well as accept real numbers. JSON reading funnels into jsonObjWithData and writing into
 * jsonData, which log the parser's or writer's error and give nil. No state is kept between calls;
 * the setters rely on copies of a Value referring to the same dictionary.
 */
#include "foundation/dictRecords.h"

#include "foundation/detail/numberText.h"
#include "foundation/log.h"
#include "platform/core/XmlNode.h"
#include "platform/core/format.h"
#include "platform/core/json.h"
#include "platform/core/xml.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace qv {

namespace {

// Converting a double outside the 64-bit range, or NaN, to an integer is undefined in C++, so
// those cases are settled before the cast. The cast itself drops the fraction: -2.7 gives -2.
std::int64_t saturatedInteger(double d) {
    if (std::isnan(d)) {
        return 0;
    }
    // The constant is 2^63, one more than the largest 64-bit integer, so equality has to saturate
    // too.
    if (d >= 9.2233720368547758e18) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (d <= -9.2233720368547758e18) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(d);
}

} // namespace

std::optional<std::string> stringForKey(const plat::Value& dict, std::string_view key,
                                        std::optional<std::string> def) {
    std::optional<std::string> text = detail::valueText(dict.get(key));
    return text ? text : def;
}

// The kinds are tried in turn: text, integer, real, boolean. Text is parsed whatever it holds, so
// the default is returned only when the value is none of these kinds, not when a text has no
// number in it.
std::int64_t integerForKey(const plat::Value& dict, std::string_view key, std::int64_t def) {
    const plat::Value v = dict.get(key);
    if (const std::string* s = v.asString()) {
        return detail::readDecimalInteger(*s);
    }
    if (auto i = v.asInteger()) {
        return *i;
    }
    if (v.isReal()) {
        return saturatedInteger(*v.asReal());
    }
    if (auto b = v.asBool()) {
        return *b ? 1 : 0;
    }
    return def;
}

std::int32_t intForKey(const plat::Value& dict, std::string_view key, std::int32_t def) {
    // Clamping happens in 64 bits before narrowing, so a stored 3000000000 gives 2147483647
    // instead of wrapping to a negative number.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        integerForKey(dict, key, def), std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
}

// Takes the entry as text first, so the default applies only when stringForKey finds no text form;
// any text found goes to the lenient parser.
double floatForKey(const plat::Value& dict, std::string_view key, double def) {
    const std::optional<std::string> text = stringForKey(dict, key, std::nullopt);
    return text ? static_cast<double>(detail::readLenientFloat(*text)) : def;
}

void setStringForKey(const plat::Value& dict, std::string_view key,
                     const std::optional<std::string>& text) {
    if (!dict.isDictionary() || !dict.isMutable()) {
        return;
    }
    // The copy serves as a cursor that can be moved down the path and changed although dict is
    // const.
    plat::Value target = dict;
    // Removal comes before the path is split, so a nil text under "a.b" removes an entry named
    // "a.b" here, not b inside a.
    if (!text) {
        target.remove(key);
        return;
    }
    std::string_view rest = key;
    // For "a.b.c" the loop moves to a, then to b, and leaves "c" as the key to set; a key without
    // a dot skips it. Nothing is modified on the way, so giving up at a missing level leaves the
    // record as it was.
    for (std::size_t dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
        plat::Value next = target.get(rest.substr(0, dot));
        if (!next.isDictionary() || !next.isMutable()) {
            return;
        }
        target = next;
        rest = rest.substr(dot + 1);
    }
    target.set(rest, plat::Value(*text));
}

void setIntegerForKey(const plat::Value& dict, std::string_view key, std::int64_t value) {
    setStringForKey(dict, key, std::to_string(value));
}

void setFloatForKey(const plat::Value& dict, std::string_view key, double value) {
    setStringForKey(dict, key, plat::shortestDecimal(value));
}

void setFloatForKey3(const plat::Value& dict, std::string_view key, double value) {
    setFloatForKey(dict, key, value);
}

std::string stringForFloat3(double value) {
    return plat::shortestDecimal(value);
}

// The receiver must be mutable even when create is false. Unlike arrayForKey, a nested dictionary
// is returned without testing that it is mutable, so a caller that writes into it must check.
plat::Value dictForKey(const plat::Value& dict, std::string_view key, bool create) {
    if (!dict.isDictionary() || !dict.isMutable()) {
        return {};
    }
    const plat::Value v = dict.get(key);
    if (!v.isNil()) {
        return v.isDictionary() ? v : plat::Value();
    }
    if (!create) {
        return {};
    }
    plat::Value made = plat::Value::dictionary();
    plat::Value(dict).set(key, made);
    return made;
}

plat::Value arrayForKey(const plat::Value& dict, std::string_view key, bool create) {
    if (!dict.isDictionary() || !dict.isMutable()) {
        return {};
    }
    const plat::Value v = dict.get(key);
    if (!v.isNil()) {
        return v.isArray() && v.isMutable() ? v : plat::Value();
    }
    if (!create) {
        return {};
    }
    plat::Value made = plat::Value::array();
    plat::Value(dict).set(key, made);
    return made;
}

// The default covers a missing or unsuitable entry, but a receiver that is no dictionary gives
// nil, not the default.
plat::Value arrayForKey(const plat::Value& dict, std::string_view key,
                        const plat::Value& defaultArray) {
    if (!dict.isDictionary()) {
        return {};
    }
    const plat::Value v = dict.get(key);
    return v.isArray() && v.isMutable() ? v : defaultArray;
}

plat::Value dictWithJsonData(const plat::Value::Data& data) {
    const plat::Value v = jsonObjWithData(data);
    return v.isDictionary() && v.isMutable() ? v : plat::Value();
}

plat::Value dictWithJsonData(std::string_view text) {
    return dictWithJsonData(plat::Value::Data(text.begin(), text.end()));
}

// Failure gives an empty dictionary, never nil, so callers can read from the result without a
// test. The root's name is not checked, and only its direct children become entries.
plat::Value dictWithXMLString(const std::optional<std::string>& text) {
    plat::Value out = plat::Value::dictionary();
    if (!text) {
        return out;
    }
    std::string error;
    const plat::XmlNode doc = plat::parseXmlText(*text, &error);
    if (doc.isNull()) {
        logError(error);
        return out;
    }
    for (const plat::XmlNode& e : doc.rootElement().childElements()) {
        out.set(e.name(), plat::Value(e.text()));
    }
    return out;
}

std::string xmlStringWithDict(const plat::Value& dict) {
    plat::XmlNode doc = plat::XmlNode::makeDocument();
    plat::XmlNode root = doc.appendElement("d");
    // Entries that are not strings are skipped. Numbers written with setIntegerForKey or
    // setFloatForKey are texts already and therefore appear.
    for (const auto& [key, value] : dict.entries()) {
        if (const std::string* s = value.asString()) {
            root.appendElement(key).setText(*s);
        }
    }
    return doc.toString(plat::XmlNode::PrintStyle::kCompact);
}

std::optional<plat::Value::Data> jsonData(const plat::Value& object, int options) {
    std::string error;
    // Only the pretty-print bit is examined; other bits in options have no effect.
    const auto text =
        plat::writeJson(object, {.pretty = (options & kJsonWritingPrettyPrinted) != 0}, &error);
    if (!text) {
        logError(error);
        return std::nullopt;
    }
    return plat::Value::Data(text->begin(), text->end());
}

// An empty result is reported as nil, the same as a failed write.
std::optional<std::string> jsonString(const plat::Value& object, int options) {
    const auto data = jsonData(object, options);
    if (!data || data->empty()) {
        return std::nullopt;
    }
    return std::string(data->begin(), data->end());
}

plat::Value jsonObjWithData(const std::optional<plat::Value::Data>& data) {
    if (!data) {
        return {};
    }
    std::string error;
    // The view borrows the bytes of data without copying, so it must not be used after data is
    // gone.
    const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
    auto v = plat::readJson(text, true, &error);
    if (!v) {
        logError(error);
        return {};
    }
    return *v;
}

plat::Value jsonObjWithString(std::string_view text) {
    return jsonObjWithData(plat::Value::Data(text.begin(), text.end()));
}

plat::Value jsonObjWithPath(std::string_view path) {
    std::filesystem::path p(path);
    p.replace_extension("json");
    std::error_code ec;
    // The size is tested before anything is read, to keep an oversized file out of memory. The
    // call on the left sets ec before the right side reads it, so a missing file also ends here,
    // without a log entry.
    if (std::filesystem::file_size(p, ec) > plat::JsonLimits().maxBytes || ec) {
        return {};
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        return {};
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return jsonObjWithString(bytes.str());
}

} // namespace qv
