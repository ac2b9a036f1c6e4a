#pragma once

#include "host/IDFile.h"
#include "host/UIDRef.h"

namespace host {

// Saving and closing one document. Results go through the global error code.
class DocFileHandler {
public:
    // True when the document has its own file (and no fault refuses).
    bool CanSave(const UIDRef& doc) const;
    bool CanSaveAs(const UIDRef& doc) const;
    bool CanSaveACopy(const UIDRef& doc) const;

    void Save(const UIDRef& doc, K2::UIFlags uiFlags);
    // The document takes the new file and its name.
    void SaveAs(const UIDRef& doc, const IDFile* file, K2::UIFlags uiFlags, int32_t a = 0,
                int32_t b = 0);
    // Writes the document to the file; the document keeps its file, name and modified state.
    void SaveACopy(const UIDRef& doc, const IDFile* file, K2::UIFlags uiFlags, int32_t a = 0,
                   int32_t b = 0);
    void Close(const UIDRef& doc, K2::UIFlags uiFlags, int32_t a = 0, int32_t b = 1);
};

} // namespace host
