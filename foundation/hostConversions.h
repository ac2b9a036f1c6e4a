#pragma once

#include "host/Geometry.h"
#include "host/IDFile.h"
#include "host/Object.h"
#include "host/PMString.h"
#include "host/Types.h"
#include "host/UIDRef.h"
#include "platform/core/Value.h"
#include "platform/core/geometry.h"

#include <optional>
#include <string>

// Conversions between the host SDK's texts, files, record numbers and rectangles and the
// platform's texts, paths, numbers and rectangles. Texts from the host come back precomposed;
// number texts ignore the locale. Nothing here alerts, logs or throws.
namespace qv {

using Text = std::optional<std::string>;

// Texts and paths.

// The host text as a platform text in precomposed form. Every host text gives a string here,
// so the empty host text gives "" (paths, below, keep nil and "" apart).
std::string stringWithPMString(const host::PMString& text);
std::string stringWithWideString(const host::WideString& text);
// nil gives an empty host text.
host::PMString pmString(const Text& text);
host::PMString pmStringWithUTF8String(const char* text);
// The string table's text for the key (a C string names a key, a std::string a text); a null
// key gives an empty host text.
host::PMString pmString(const char* key);
host::WideString wideString(const Text& text);
// nil for the empty host text; else pathWithString: an HFS path becomes POSIX, precomposed.
Text pathWithPMString(const host::PMString& text);
// nil for the empty host text; a text beginning with "/" becomes an HFS path; any other text
// comes back precomposed and otherwise unchanged.
Text hfsPathWithPMString(const host::PMString& text);
Text pathWithIDFile(const host::IDFile& file);
// The path as a file URL (percent-escaped, so blanks, "%", "#" and non-ASCII names survive)
// handed to the host; an empty reference when no URL can be made (nil or empty path). A
// relative path is taken from the current folder.
host::IDFile IDFileWithPath(const Text& path);
host::IDFile getSysFile(const char* path);

// Record numbers.

plat::Value numberWithUID(host::UID uid);
plat::Value numberWithUIDRef(const host::UIDRef& ref);
// The UID of the object's reference; a null object gives 0.
plat::Value numberWithObj(const host::Object* object);

// Rectangles and points. A host rectangle is left, top, right, bottom in points; a platform
// rectangle is origin and size, in points or, with `mm`, in millimetres.

// The length in millimetres rounded to 0.1 mm through its one-decimal text.
float pts2mmRounded(double points);
plat::Rect nsRectWithPMRect(const host::PMRect& rect, bool mm);
host::PMRect pmRectWithNSRect(const plat::Rect& rect, bool mm);
// All zero for nil.
host::PMRect pmRectWithValue(const std::optional<plat::Rect>& rect, bool mm);
plat::Rect valueWithPMRect(const host::PMRect& rect, bool mm);
plat::Point valueWithPoint(plat::Point point);
plat::Point valueWithPoint(double x, double y);
plat::Range valueWithRange(plat::Range range);
plat::Rect nsRect(const plat::Rect& rect);
// "[x y width height]" with four decimals.
std::string stringWithRect(const plat::Rect& rect);
// "[left top width height]" without decimals, each rounded to single precision first.
std::string stringWithPMRect(const host::PMRect& rect);

} // namespace qv
