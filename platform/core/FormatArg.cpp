#include "platform/core/FormatArg.h"

#include "platform/core/format.h"

namespace plat {

namespace {

// Close to the platform's description of collections: one element per line, indented.
std::string describe(const Value& v, int depth) {
    if (depth > Value::kMaxDepth) {
        return "...";
    }
    const std::string indent(static_cast<std::size_t>(depth + 1) * 4, ' ');
    const std::string closing(static_cast<std::size_t>(depth) * 4, ' ');
    switch (v.type()) {
    case Value::Type::kNil:
        return "(null)";
    case Value::Type::kBool:
        return *v.asBool() ? "1" : "0";
    case Value::Type::kInteger:
        return std::to_string(*v.asInteger());
    case Value::Type::kReal:
        return shortestDecimal(*v.asReal());
    case Value::Type::kString:
        return *v.asString();
    case Value::Type::kData: {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string out = "{length = " + std::to_string(v.asData()->size()) + ", bytes = 0x";
        for (std::uint8_t b : *v.asData()) {
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
        return out + "}";
    }
    case Value::Type::kDate:
        return shortestDecimal(v.asDate()->secondsSince1970);
    case Value::Type::kArray: {
        std::string out = "(\n";
        bool first = true;
        for (const Value& e : v.items()) {
            out += (first ? "" : ",\n") + indent + describe(e, depth + 1);
            first = false;
        }
        return out + "\n" + closing + ")";
    }
    case Value::Type::kDictionary: {
        std::string out = "{\n";
        for (const auto& [k, e] : v.entries()) {
            out += indent + k + " = " + describe(e, depth + 1) + ";\n";
        }
        return out + closing + "}";
    }
    }
    return "(null)";
}

} // namespace

std::optional<std::int64_t> FormatArg::integer() const {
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
        return static_cast<double>(std::get<std::uint64_t>(v_));
    case Kind::kValue:
        return std::get<Value>(v_).asReal();
    default:
        return std::nullopt;
    }
}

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
        return describe(std::get<Value>(v_), 0);
    }
    return "(null)";
}

} // namespace plat
