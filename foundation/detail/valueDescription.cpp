/*
 * Writes a value as indented, human-readable text. A recursive walk appends to one output string,
 * with four spaces of indent per level, and strings inside containers are quoted when they hold
 * anything but a small set of plain characters. A depth limit bounds the recursion.
 */
#include "foundation/detail/valueDescription.h"

#include <cstdio>

namespace qv::detail {

namespace {

constexpr int kMaxDepth = 64;

// An empty string needs quotes to be visible at all. Bytes outside ASCII are not plain either, so
// accented text is quoted.
bool needsQuotes(const std::string& s) {
    if (s.empty()) {
        return true;
    }
    for (char c : s) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '$' || c == '/' ||
                           c == ':';
        if (!plain) {
            return true;
        }
    }
    return false;
}

// Quotes and backslashes get a backslash and a line feed becomes the two characters \n, so a
// quoted string stays on one line; other control characters pass unchanged.
std::string quoted(const std::string& s) {
    if (!needsQuotes(s)) {
        return s;
    }
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out + "\"";
}

void describe(const plat::Value& v, int depth, bool nested, std::string& out) {
    const std::string indent(static_cast<std::size_t>(depth) * 4, ' ');
    const std::string inner(static_cast<std::size_t>(depth + 1) * 4, ' ');
    // The outermost value has depth 0, so levels 0 to 64 are written and anything at level 65,
    // scalars included, becomes "...".
    if (depth > kMaxDepth) {
        out += "...";
        return;
    }
    switch (v.type()) {
    case plat::Value::Type::kNil:
        out += "(null)";
        break;
    case plat::Value::Type::kBool:
        out += *v.asBool() ? "1" : "0";
        break;
    case plat::Value::Type::kInteger:
        out += std::to_string(*v.asInteger());
        break;
    case plat::Value::Type::kReal: {
        char buffer[64];
        // Seventeen significant digits are enough to read the same double back, at the price of
        // output such as 0.10000000000000001 for 0.1.
        const int n = std::snprintf(buffer, sizeof buffer, "%.17g", *v.asReal());
        out.append(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
        break;
    }
    case plat::Value::Type::kString:
        // Only the outermost string is left bare; nested is true for array items, and for
        // dictionary values as well.
        out += nested ? quoted(*v.asString()) : *v.asString();
        break;
    case plat::Value::Type::kData:
        out += "{length = " + std::to_string(v.asData()->size()) + ", bytes = ...}";
        break;
    case plat::Value::Type::kDate: {
        char buffer[64];
        // A date is shown as seconds since 1970 with three decimals, not as a calendar date.
        const int n = std::snprintf(buffer, sizeof buffer, "%.3f", v.asDate()->secondsSince1970);
        out.append(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
        break;
    }
    case plat::Value::Type::kArray: {
        out += "(\n";
        const auto& items = v.items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            out += inner;
            describe(items[i], depth + 1, true, out);
            // The comma separates, so the last item has none, whereas a dictionary ends each entry
            // with a semicolon. An empty array gives "(", a line feed and ")".
            out += i + 1 < items.size() ? ",\n" : "\n";
        }
        out += indent + ")";
        break;
    }
    case plat::Value::Type::kDictionary:
        out += "{\n";
        for (const auto& [key, value] : v.entries()) {
            out += inner + quoted(key) + " = ";
            describe(value, depth + 1, true, out);
            out += ";\n";
        }
        out += indent + "}";
        break;
    }
}

} // namespace

std::string describeValue(const plat::Value& value) {
    std::string out;
    describe(value, 0, false, out);
    return out;
}

} // namespace qv::detail
