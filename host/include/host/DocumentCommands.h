#pragma once

#include "host/IDFile.h"
#include "host/UIDRef.h"

namespace host {

// New, open and close of whole documents.
class DocumentCommands {
public:
    // A new untitled document ("Untitled-N"): one 612x792 page with margins 36, the pages
    // layer and "Layer 1". No window. The three values are kept for callers and not read.
    ErrorCode New(UIDRef& out, int32_t a = 0, int32_t b = 0, int32_t c = 0);
    // Opens a document file. A file already open gives the open document (and a window when
    // asked and it has none). kFileNotFound for a missing file, kBadFileFormat for anything that
    // is not a whole, valid document; the document list is then unchanged.
    ErrorCode Open(UIDRef& out, const IDFile& file, K2::UIFlags uiFlags = K2::kSuppressUI,
                   int32_t openFlags = 0, int32_t lockFlags = 0, bool withWindow = true,
                   int32_t last = 1);
    // Closes without saving: its windows, its place in the list, its database.
    ErrorCode Close(const UIDRef& doc, K2::UIFlags uiFlags = K2::kSuppressUI);
};

} // namespace host
