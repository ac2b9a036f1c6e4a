#pragma once

#include "foundation/textUtils.h"
#include "host/UIDRef.h"

#include <string>
#include <vector>

namespace host {
class IPDFExportPrefs;
} // namespace host

namespace plat {
class PopUpButton;
} // namespace plat

// PDF export presets and print presets of the host: finding one by name, the sorted name lists
// and pop-ups of them. Lookups never fail loudly: a missing list, a nil name or no match gives
// an empty reference or an empty list. Main thread only; only the UI plug-in has them.
namespace qv {

// The first PDF preset in the host's list order whose name equals name exactly
// (case-sensitive); empty for nil, no match or no list.
host::UIDRef getPDFStyle(const Text& name);
// Every PDF preset name once per preset, minus the excluded names (exact), sorted
// case-insensitively; names equal but for case keep the host's list order.
std::vector<std::string> pdfStyles(const std::vector<std::string>& exclusions = {});
// Appends pdfStyles() to the pop-up (not cleared first), leaving out names that begin with "["
// unless showBracketed; selects item 0, then the item titled selected when there is one.
void setupPDFStyles(plat::PopUpButton* popup, const Text& selected, bool showBracketed);
// Whether the preset exports spreads; also true for a reference without a database or an
// object without export preferences.
bool pdfStyleIsSpreads(const host::UIDRef& style);
// False when no preset has the name; else the above.
bool pdfStyleIsSpreads(const Text& name);
// Copies the preset's export preferences into prefs, or the application's current ones when
// the reference names no preset; nothing for a null prefs.
void setupPDFExportPrefs(host::IPDFExportPrefs* prefs, const host::UIDRef& style);

// The print preset names minus the exclusions, sorted case-insensitively, with the host's
// default preset ("kPrSt_DefaultName") shown first under its string-table text, unless the
// sorted list already begins with the untranslated name.
std::vector<std::string> printStyles(const std::vector<std::string>& exclusions = {});
// The print preset of that name (the default preset under its string-table text too); empty
// when there is none, no workspace or no list.
host::UIDRef getPrintStyle(const Text& name);
// setupPDFStyles over printStyles().
void setupPrintStyles(plat::PopUpButton* popup, const Text& selected, bool showBracketed);

} // namespace qv
