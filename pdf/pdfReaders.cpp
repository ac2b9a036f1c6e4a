/*
 * Turns the objects of a parsed PDF into the model's own classes and reads plain values, entries,
 * stream bytes and the header line from them. Conversion goes one level at a time: objWithObjRef
 * picks a converter by kind, and scalars, names and strings come back with their value, while
 * arrays, dictionaries and streams come back empty. Their contents are fetched separately through
 * arrayWithPDFArray, dictWithPDFDict and dataForStream. The functions share no state and can be
 * called in any order.
 */
#include "pdf/pdfReaders.h"

#include "foundation/textUtils.h"
#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFBoolean.h"
#include "pdf/MyPDFName.h"
#include "pdf/MyPDFNumber.h"
#include "pdf/MyPDFStream.h"
#include "pdf/MyPDFString.h"
#include "pdf/detail/streamData.h"

#include "platform/core/utf.h"

#include <array>
#include <charconv>
#include <fstream>
#include <limits>

namespace qv {

namespace {

using plat::pdf::ObjectKind;

// The binary comment that follows the version line of a loaded file's header.
constexpr std::string_view kBinaryLine = "\n%\xE2\xE3\xCF\xD3\n";
// Room for the five characters of kHeaderStart and a three-character version: "%PDF-1.7" is
// exactly 8 bytes.
constexpr std::size_t kVersionBytes = 8;
constexpr std::string_view kHeaderStart = "%PDF-";

// Single precision through "%f": six decimals, read back. Done with the locale-free
// conversions, and clamped first so that a huge real cannot overflow the float.
float singlePrecision(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // Negated so that NaN, for which every comparison is false, lands here too and becomes -kMax,
    // as negative infinity does.
    if (!(value >= -kMax)) {
        value = -kMax;
    } else if (value > kMax) {
        value = kMax;
    }
    // The longest text is that of -kMax: a sign, 39 digits, the point and six decimals, 47
    // characters in all.
    std::array<char, 64> text{};
    // Rounds to six decimals: 0.1234567 becomes "0.123457", and 0.0000004 becomes "0.000000" and
    // so reads back as 0.
    const auto printed = std::to_chars(text.data(), text.data() + text.size(),
                                       static_cast<float>(value), std::chars_format::fixed, 6);
    float out = 0.0f;
    if (printed.ec == std::errc{}) {
        std::from_chars(text.data(), printed.ptr, out);
    }
    return out;
}

} // namespace

// Does not recurse into containers, so deep nesting or a reference cycle in the file cannot
// exhaust the stack here.
std::shared_ptr<MyPDFObj> objWithObjRef(const plat::pdf::Object& ref) {
    switch (ref.kind()) {
    case ObjectKind::kNull:
        // A null is modelled as a number without a value; the return after the switch gives the
        // same for a kind that no case names.
        return MyPDFNumber::number(std::nullopt);
    case ObjectKind::kBoolean:
        return boolWithObjRef(ref);
    case ObjectKind::kInteger:
        return integerWithObjRef(ref);
    case ObjectKind::kReal:
        return floatWithObjRef(ref);
    case ObjectKind::kName:
        return nameWithObjRef(ref);
    case ObjectKind::kString:
        return stringWithObjRef(ref);
    case ObjectKind::kArray:
        return MyPDFArray::array();
    case ObjectKind::kDictionary:
        return MyPDFDictionary::create();
    case ObjectKind::kStream:
        return streamWithObjRef(ref);
    }
    return MyPDFNumber::number(std::nullopt);
}

std::shared_ptr<MyPDFBoolean> boolWithObjRef(const plat::pdf::Object& ref) {
    return MyPDFBoolean::boolean(pdfObjectGetBoolean(ref));
}

std::shared_ptr<MyPDFNumber> integerWithObjRef(const plat::pdf::Object& ref) {
    return MyPDFNumber::number(MyPDFNumber::Value{pdfObjectGetInteger(ref)});
}

std::shared_ptr<MyPDFNumber> floatWithObjRef(const plat::pdf::Object& ref) {
    return MyPDFNumber::number(MyPDFNumber::Value{pdfObjectGetFloat(ref)});
}

std::shared_ptr<MyPDFName> nameWithObjRef(const plat::pdf::Object& ref) {
    auto name = MyPDFName::name();
    // Not through nameWithCString: a name may hold a NUL or begin with an escaped "/".
    name->setData("/" + ref.name());
    return name;
}

std::shared_ptr<MyPDFString> stringWithObjRef(const plat::pdf::Object& ref) {
    auto string = MyPDFString::create();
    string->setData(ref.stringBytes());
    return string;
}

// The argument is unused: the new stream carries neither entries nor bytes of the source object.
std::shared_ptr<MyPDFStream> streamWithObjRef(const plat::pdf::Object&) {
    return MyPDFStream::stream();
}

bool pdfObjectGetBoolean(const plat::pdf::Object& ref) {
    return ref.booleanValue();
}

std::int64_t pdfObjectGetInteger(const plat::pdf::Object& ref) {
    return ref.integerValue();
}

// Only a real is read: an integer object 5 gives 0, not 5, so integers have to go through
// pdfObjectGetInteger.
float pdfObjectGetFloat(const plat::pdf::Object& ref) {
    return ref.kind() == ObjectKind::kReal ? singlePrecision(ref.realValue()) : 0.0f;
}

std::string pdfObjectGetString(const plat::pdf::Object& ref) {
    return ref.kind() == ObjectKind::kString ? stringWithObjRef(ref)->pdfString() : std::string{};
}

std::optional<plat::pdf::Object> pdfObjectGetStream(const plat::pdf::Object& ref) {
    return ref.kind() == ObjectKind::kStream ? std::optional(ref) : std::nullopt;
}

std::optional<plat::pdf::Object> pdfObjectGetArray(const plat::pdf::Object& ref) {
    return ref.kind() == ObjectKind::kArray ? std::optional(ref) : std::nullopt;
}

std::optional<plat::pdf::Object> pdfObjectGetDict(const plat::pdf::Object& ref) {
    return ref.kind() == ObjectKind::kDictionary ? std::optional(ref) : std::nullopt;
}

std::optional<plat::pdf::Object> pdfArrayGetObject(const plat::pdf::Object& array,
                                                   std::size_t index) {
    // The kind is tested first, so count() is asked of arrays only; with three elements, index 2
    // is the last that gives an object.
    if (array.kind() != ObjectKind::kArray || index >= array.count()) {
        return std::nullopt;
    }
    return array.element(index);
}

std::map<std::string, plat::pdf::Object> dictWithPDFDict(const plat::pdf::Object& dict) {
    std::map<std::string, plat::pdf::Object> out;
    for (auto& [key, value] : dict.entries()) {
        std::string text = plat::isValidUtf8(key) ? key : stringWithData(std::string_view(key));
        // The structure tree is dropped everywhere: the written file has no use for it.
        if (text == "StructTreeRoot") {
            continue;
        }
        // emplace keeps the first entry when two different raw keys convert to the same text.
        out.emplace(std::move(text), std::move(value));
    }
    return out;
}

std::vector<plat::pdf::Object> arrayWithPDFArray(const plat::pdf::Object& array) {
    return array.elements();
}

std::optional<std::string> dataForStream(const plat::pdf::Object& stream, std::int32_t& format,
                                         const plat::DecodeLimits& limits) {
    // Set before anything can fail, so the caller finds a defined format even when nothing is
    // returned.
    format = MyPDFStream::kDecoded;
    const auto raw = stream.rawStreamData();
    if (!raw) {
        return std::nullopt;
    }
    detail::DecodedStream decoded =
        detail::decodeStreamData(*raw, detail::streamFilters(stream), limits);
    if (!decoded.hasData) {
        return std::nullopt;
    }
    format = decoded.format;
    return std::move(decoded.data);
}

std::string pdfHeaderWithPath(const std::string& path, std::string_view readerVersion) {
    std::string header;
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::array<char, kVersionBytes> bytes{};
        in.read(bytes.data(), bytes.size());
        // gcount() trims the text to what was read; a file shorter than the prefix then fails the
        // test below and gets the fallback header, as one that cannot be opened does.
        header.assign(bytes.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (!header.starts_with(kHeaderStart)) {
        // Only a plain version goes into the line: the reader's text comes from the file.
        std::string version;
        // Looks at three characters at most and stops at the first that is neither digit nor
        // point: "1.4" gives "%PDF-1.4", "2x" gives "%PDF-2", and an empty or non-numeric version
        // falls back to 1.3.
        for (const char c : readerVersion.substr(0, kVersionBytes - kHeaderStart.size())) {
            if ((c < '0' || c > '9') && c != '.') {
                break;
            }
            version += c;
        }
        header = std::string(kHeaderStart) + (version.empty() ? "1.3" : version);
    }
    // kBinaryLine begins with the line break that ends the version line, so none is added before
    // it.
    header += kBinaryLine;
    return header;
}

} // namespace qv
