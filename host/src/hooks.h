#pragma once

#include "host/Types.h"

#include <string>
#include <string_view>

// Where library code reports to the test support (counters, the label spy).
namespace host {
class IDataBase;
}

namespace host::detail {

void noteLabelWrite(IDataBase* db, UID uid, std::string_view key, const std::u16string& text);
void noteCommand(ClassID classID);

// True while this thread runs a PDF export: commands the setup providers process there change
// the export's copy of a document and stay out of the undo history.
bool inExport();

} // namespace host::detail
