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

} // namespace host::detail
