#pragma once

#include "foundation/textUtils.h"
#include "host/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host {
class IDataBase;
class IDocument;
} // namespace host

// Named document resources by lookup: styles through their managers' interface IDs, and the
// stock swatches. A database without a document finds nothing (0, false).
namespace qv {

inline constexpr uint32_t kParaStyleManagerIID = 0xCA0C;
inline constexpr uint32_t kCharStyleManagerIID = 0xCA0D;
inline constexpr uint32_t kTableStyleManagerIID = 0xB668;
inline constexpr uint32_t kCellStyleManagerIID = 0xB669;

// Only the four style-manager IDs above find anything.
host::UID getStyle(host::IDataBase* db, uint32_t manager, const Text& name);
host::UID getParaStyle(host::IDataBase* db, const Text& name);
host::UID getCharStyle(host::IDataBase* db, const Text& name);
host::UID getTableStyle(host::IDataBase* db, const Text& name);
host::UID getCellStyle(host::IDataBase* db, const Text& name);
// A paragraph style of that name: the existing one's UID, else a new one based on the style
// named basedOn (on nothing when no style has that name). When the command cannot be made or
// fails, the based-on UID (0 when none).
host::UID createParaStyle(host::IDocument* doc, const Text& name, const Text& basedOn);
// Names of the top-level object styles in order; styles inside groups are not listed.
std::vector<std::string> objectStyles(host::IDocument* doc);
bool isNoneColor(host::IDataBase* db, host::UID swatch);
bool isBlackColor(host::IDataBase* db, host::UID swatch);
// Performs the host action in the active context, at the point (-32767, -32767); nothing
// without a window.
void performAction(host::ActionID action);

} // namespace qv
