/*
 * Turns format arguments and nested values into text, and gives arguments as integers, reals or
 * text where their kind allows it. Descriptions of collections are built by one recursive function
 * that appends to a single output string, quoting texts only inside a collection. The conversions
 * return nothing for a kind that does not fit, which leaves the decision to the caller.
 */
#include "platform/core/FormatArg.h"

#include "platform/core/format.h"

namespace plat {

namespace {

// Nested texts and keys stand bare only when they hold nothing but these characters, as the
// platform's collection descriptions write them; anything else is quoted and escaped.
bool needsQuotes(const std::string& s) {
    // An empty text is quoted, since it would otherwise be invisible inside a collection.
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

std::string quoted(const std::string& s) {
    if (!needsQuotes(s)) {
        return s;
    }
    std::string out = "\"";
    for (char c : s) {
        // Quotes and backslashes get a backslash in front, and a line break becomes the two
        // characters \n, so a quoted text stays on one line.
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out + "\"";
}

// Close to the platform's description of collections: one element per line, indented.
void describe(const Value& v, int depth, bool nested, std::string& out) {
    // Bounds the recursion; anything nested deeper is shown as an ellipsis.
    if (depth > Value::kMaxDepth) {
        out += "...";
        return;
    }
    // Elements sit one level deeper than the bracket that closes them: at depth 0 they get 4
    // spaces and the bracket none, at depth 1 they get 8 and the bracket 4.
    const std::string indent(static_cast<std::size_t>(depth + 1) * 4, ' ');
    const std::string closing(static_cast<std::size_t>(depth) * 4, ' ');
    switch (v.type()) {
    case Value::Type::kNil:
        out += "(null)";
        return;
    case Value::Type::kBool:
        out += *v.asBool() ? "1" : "0";
        return;
    case Value::Type::kInteger:
        out += std::to_string(*v.asInteger());
        return;
    case Value::Type::kReal:
        out += shortestDecimal(*v.asReal());
        return;
    case Value::Type::kString:
        // Only the outermost text is bare: "a b" alone stays as it is, but inside an array it
        // appears in quotes.
        out += nested ? quoted(*v.asString()) : *v.asString();
        return;
    case Value::Type::kData: {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "{length = " + std::to_string(v.asData()->size()) + ", bytes = 0x";
        for (std::uint8_t b : *v.asData()) {
            // High half first, so the byte 0x3F is written as 3f.
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
        out += "}";
        return;
    }
    case Value::Type::kDate:
        out += shortestDecimal(v.asDate()->secondsSince1970);
        return;
    case Value::Type::kArray: {
        out += "(\n";
        bool first = true;
        for (const Value& e : v.items()) {
            // The comma goes before every element but the first, so none trails the last. An empty
            // array leaves a blank line between its parentheses.
            out += (first ? "" : ",\n") + indent;
            describe(e, depth + 1, true, out);
            first = false;
        }
        out += "\n" + closing + ")";
        return;
    }
    case Value::Type::kDictionary:
        out += "{\n";
        v.forEachEntry([&](const std::string& k, const Value& e) {
            // Each entry ends with its own semicolon and line break, so no separator is tracked,
            // and an empty dictionary has nothing between its braces.
            out += indent + quoted(k) + " = ";
            describe(e, depth + 1, true, out);
            out += ";\n";
        });
        out += closing + "}";
        return;
    }
}

} // namespace

std::string describeValue(const Value& value) {
    std::string out;
    describe(value, 0, false, out);
    return out;
}

std::optional<std::int64_t> FormatArg::integer() const {
    // The kind is the index of the variant's alternative, so the enum and the variant must list
    // their kinds in the same order for each std::get to match its case.
    switch (kind()) {
    case Kind::kSigned:
        return std::get<std::int64_t>(v_);
    case Kind::kUnsigned:
        // Shown through the signed view as printf would; %u gives the bits back.
        return static_cast<std::int64_t>(std::get<std::uint64_t>(v_));
    case Kind::kValue: {
        const Value& v = std::get<Value>(v_);
        if (auto b = v.asBool()) {
            return *b ? 1 : 0;
        }
        return v.asInteger();
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> FormatArg::real() const {
    switch (kind()) {
    case Kind::kReal:
        return std::get<double>(v_);
    case Kind::kSigned:
        return static_cast<double>(std::get<std::int64_t>(v_));
    case Kind::kUnsigned:
        // Above 2^53 a double cannot hold every integer, so large values are rounded.
        return static_cast<double>(std::get<std::uint64_t>(v_));
    case Kind::kValue:
        return std::get<Value>(v_).asReal();
    default:
        return std::nullopt;
    }
}

// The pointer refers to text held by this argument, so it must not outlive it.
const std::string* FormatArg::text() const {
    if (const auto* s = std::get_if<std::string>(&v_)) {
        return s;
    }
    if (const auto* v = std::get_if<Value>(&v_)) {
        return v->asString();
    }
    return nullptr;
}

std::string FormatArg::description() const {
    switch (kind()) {
    case Kind::kNil:
        return "(null)";
    case Kind::kSigned:
        return std::to_string(std::get<std::int64_t>(v_));
    case Kind::kUnsigned:
        return std::to_string(std::get<std::uint64_t>(v_));
    case Kind::kReal:
        return shortestDecimal(std::get<double>(v_));
    case Kind::kText:
        return std::get<std::string>(v_);
    case Kind::kValue:
        return describeValue(std::get<Value>(v_));
    }
    return "(null)";
}

} // namespace plat
