#pragma once

#include "host/documentFile.h"

#include <string>
#include <string_view>
#include <vector>

// The one writer and strict reader behind document files and snippets: a database as JSON under
// a format name ("qvhost-document", "qvhost-snippet"), version 1.
namespace host::detail {

// With items, a top-level "items" list names them.
std::string databaseFileText(const IDataBase& db, std::string_view format,
                             const std::vector<UID>* items);
// kBadFileFormat for anything but a whole, consistent database of that format; with items, the
// top-level "items" list (UIDs of the file, each once) is required and read.
ErrorCode parseDatabaseFileText(const std::string& text, const DocumentFileLimits& limits,
                                std::string_view format, std::unique_ptr<IDataBase>& out,
                                std::vector<UID>* items);

} // namespace host::detail
