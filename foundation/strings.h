#pragma once

#include "host/Geometry.h"
#include "platform/core/Bundle.h"
#include "platform/core/Value.h"
#include "platform/core/format.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The plug-in's bundle and its string table: message keys to texts in the user's language.
// Set up once at start-up on the main thread; unguarded. Without a table every look-up gives
// the key itself.
namespace qv {

extern std::shared_ptr<plat::Bundle> gBundle; // nullptr until set up
extern plat::Value gStrings;                  // nil until a table has loaded; replaced whole

constexpr const char* kProductName = "Quorvane";
constexpr const char* kProductBundleIdentifier = "com.tessivar.quorvane";

// Start-up: the bundle the host hands over becomes gBundle (nullptr changes nothing).
void setupCocoa(std::shared_ptr<plat::Bundle> hostBundle);
// The same through setupBundle with a bundle identifier.
void setupCocoa(std::string_view bundleIdentifier);
// When gBundle is still unset: the bundle opened earlier with that identifier, if any.
void setupBundle(std::string_view bundleIdentifier);

// Loads gStrings. Language -1 is automatic ("de" gives 3, anything else 0); 1 reads
// "MyStrings_F", 3 "MyStrings_D", any other "MyStrings_E"; when none loaded, the combined table
// "MyStrings". All of type "xml" in the bundle's resources.
void setupStrings(long language);
// A per-language table: every child element of the root is one entry. Returns gStrings.
plat::Value setupStrings1(std::string_view name);
// The combined table, root "strings" (language sections) or "strings2" (one element per key
// with one child per language). Returns gStrings.
plat::Value setupStrings2(std::string_view name);

// The first two letters of the user's first preferred language, from LANGUAGE (its first
// entry), LC_ALL, LC_MESSAGES or LANG, the first that names one; nullopt when none does.
std::optional<std::string> preferredLanguage();

// Full path of the resource name.type in gBundle; nullopt without a bundle or resource.
std::optional<std::string> pathForResource(std::string_view name, std::string_view type);
// The path, when it names a readable image file (PNG, JPEG, GIF or TIFF); else nullopt.
std::optional<std::string> imageWithPath(const std::optional<std::string>& path);

// The table's text for the key (a number as its decimal text); the default otherwise.
std::optional<std::string> stringForKey(std::string_view key, std::optional<std::string> def);
// The table's text for the key, or the key itself.
std::string stringForKey(std::string_view key);

// printf-style formatting with "%@" (see plat::formatString): only for program-owned formats.
template <class... Args>
std::string stringWithFormat(std::string_view format, const Args&... args) {
    return plat::formatString(format, args...);
}
std::string stringWithFormat(std::string_view format, std::span<const plat::FormatArg> args);
// The format applied to the rectangle's x, y, width and height as four reals.
std::string stringWithFormat(std::string_view format, const host::PMRect& rect);

} // namespace qv
