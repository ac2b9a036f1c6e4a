#pragma once

#include "foundation/textUtils.h"
#include "host/UIDRef.h"

namespace host {
class IDataBase;
class IDocument;
} // namespace host

namespace qv::detail {

// The document of an open database; null otherwise.
host::IDocument* documentOf(host::IDataBase* db);
// The reference as a document, only when it names the root document of an open database.
host::IDocument* documentOf(const host::UIDRef& ref);
// Removes a file or symbolic link at the path; a folder stays. True when nothing is left there
// but a folder's refusal is false.
bool removeFileOnly(const Text& path);

} // namespace qv::detail
