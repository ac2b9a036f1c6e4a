/*
 * Converts texts, paths, record numbers and rectangles between the host's types and the
 * platform's. The text functions meet in stringWithPMString and pmString, and the path functions
 * build on them or on the path utilities. Rectangles change between edges and sizes, optionally
 * between points and millimetres. The functions share no state, and missing input becomes an
 * empty, nil or zero result.
 */
#include "foundation/hostConversions.h"

#include "foundation/pathUtils.h"
#include "foundation/strings.h"
#include "foundation/textUtils.h"
#include "platform/core/unicodeText.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace qv {

namespace {

// Fixed-point text without the locale: the same digits as printf's "%.Nf".
std::string fixed(double value, int decimals) {
    // The largest double has 309 digits before the point; with a sign, the point and the four
    // decimals used at most here, that is 315 characters, so 400 suffice.
    std::array<char, 400> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                   std::chars_format::fixed, decimals);
    if (ec != std::errc()) {
        return "0";
    }
    return std::string(buffer.data(), end);
}

float single(double v) {
    return static_cast<float>(v);
}

// A POSIX path as the text of a plain file URL: each component percent-escaped, "/" kept.
std::string fileURLText(std::string_view path) {
    std::string url = "file://";
    for (;;) {
        const size_t slash = path.find('/');
        // Escaping piece by piece keeps the separators out of encodeURL. For "/a b" the first
        // piece is empty, then "/" is added, then the escaped "a b", which gives the three slashes
        // of a local file URL.
        url += encodeURL(path.substr(0, slash));
        if (slash == std::string_view::npos) {
            return url;
        }
        url += '/';
        path.remove_prefix(slash + 1);
    }
}

} // namespace

std::string stringWithPMString(const host::PMString& text) {
    return plat::toNFC(text.utf8());
}

std::string stringWithWideString(const host::WideString& text) {
    return stringWithPMString(host::PMString(text));
}

host::PMString pmString(const Text& text) {
    return text ? host::PMString::fromUtf8(*text) : host::PMString();
}

host::PMString pmStringWithUTF8String(const char* text) {
    return text ? host::PMString::fromUtf8(text) : host::PMString();
}

host::PMString pmString(const char* key) {
    return key ? host::PMString::fromUtf8(stringForKey(key)) : host::PMString();
}

host::WideString wideString(const Text& text) {
    return host::WideString(pmString(text));
}

Text pathWithPMString(const host::PMString& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    return pathWithString(text.utf8());
}

Text hfsPathWithPMString(const host::PMString& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    return hfsPathWithString(text.utf8());
}

Text pathWithIDFile(const host::IDFile& file) {
    return pathWithPMString(host::FileUtils::IDFileToPMString(file));
}

host::IDFile IDFileWithPath(const Text& path) {
    if (!path || path->empty()) {
        return {};
    }
    std::string absolute = *path;
    if (absolute.front() != '/') {
        // A file URL needs an absolute path. The error_code overload reports failure through ec
        // instead of throwing.
        std::error_code ec;
        auto full = std::filesystem::absolute(absolute, ec);
        if (ec) {
            return {};
        }
        absolute = full.string();
    }
    const host::PMString url = host::PMString::fromUtf8(fileURLText(absolute));
    return host::FileUtils::FileURLToSysFile(url.utf8()).value_or(host::IDFile());
}

host::IDFile getSysFile(const char* path) {
    return path ? IDFileWithPath(std::string(path)) : host::IDFile();
}

plat::Value numberWithUID(host::UID uid) {
    return plat::Value(static_cast<std::int64_t>(uid));
}

plat::Value numberWithUIDRef(const host::UIDRef& ref) {
    return numberWithUID(ref.GetUID());
}

plat::Value numberWithObj(const host::Object* object) {
    return numberWithUID(object ? object->GetRef().GetUID() : host::kInvalidUID);
}

// Reading the rounded text back gives the float nearest to the one-decimal number: 100 points are
// 35.277… mm, the text is "35.3" and the result 35.3.
float pts2mmRounded(double points) {
    const std::string text = fixed(points * 25.4 / 72, 1);
    float mm = 0;
    std::from_chars(text.data(), text.data() + text.size(), mm);
    return mm;
}

plat::Rect nsRectWithPMRect(const host::PMRect& rect, bool mm) {
    float x = single(rect.left);
    float y = single(rect.top);
    float w = single(rect.right - rect.left);
    float h = single(rect.bottom - rect.top);
    // Each of the four numbers is rounded on its own, so origin plus size can miss the rounded far
    // edge. With left 10 and right 20 points, x and w are both 3.5 mm, together 7.0, while 20
    // points alone round to 7.1.
    if (mm) {
        x = pts2mmRounded(x);
        y = pts2mmRounded(y);
        w = pts2mmRounded(w);
        h = pts2mmRounded(h);
    }
    return {{x, y}, {w, h}};
}

host::PMRect pmRectWithNSRect(const plat::Rect& rect, bool mm) {
    double x = rect.origin.x;
    double y = rect.origin.y;
    double w = rect.size.width;
    double h = rect.size.height;
    // Nothing is rounded in this direction, so a trip through millimetres is not exact: 100 points
    // become 35.3 mm and return as about 100.06.
    if (mm) {
        x = x * 72 / 25.4;
        y = y * 72 / 25.4;
        w = w * 72 / 25.4;
        h = h * 72 / 25.4;
    }
    // The constructor takes edges, not sizes, so the extents are given afterwards through the
    // setters.
    host::PMRect out{x, y, 0, 0};
    out.SetWidth(w);
    out.SetHeight(h);
    return out;
}

host::PMRect pmRectWithValue(const std::optional<plat::Rect>& rect, bool mm) {
    return pmRectWithNSRect(rect.value_or(plat::Rect{}), mm);
}

plat::Rect valueWithPMRect(const host::PMRect& rect, bool mm) {
    return nsRectWithPMRect(rect, mm);
}

plat::Point valueWithPoint(plat::Point point) {
    return point;
}

plat::Point valueWithPoint(double x, double y) {
    return {x, y};
}

plat::Range valueWithRange(plat::Range range) {
    return range;
}

plat::Rect nsRect(const plat::Rect& rect) {
    return rect;
}

std::string stringWithRect(const plat::Rect& rect) {
    return "[" + fixed(rect.origin.x, 4) + " " + fixed(rect.origin.y, 4) + " " +
           fixed(rect.size.width, 4) + " " + fixed(rect.size.height, 4) + "]";
}

// The last two numbers are sizes, not edges: left 10, top 20, right 110, bottom 70 gives "[10 20
// 100 50]".
std::string stringWithPMRect(const host::PMRect& rect) {
    return "[" + fixed(single(rect.left), 0) + " " + fixed(single(rect.top), 0) + " " +
           fixed(single(rect.Width()), 0) + " " + fixed(single(rect.Height()), 0) + "]";
}

} // namespace qv
