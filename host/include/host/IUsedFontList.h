#pragma once

#include "host/Types.h"

#include <cstdint>
#include <memory>

namespace host {

class IDataBase;
class IDocument;
class IFont;

// The fonts a document's styles name, as font objects of its database.
class IUsedFontList {
public:
    explicit IUsedFontList(IDataBase* db) : db_(db) {}
    int32_t GetNumUsedFonts() const;
    // 0 outside the list.
    UID GetNthUsedFontUID(int32_t index) const;
    // Null for UIDs that are no font.
    IFont* GetFont(UID font) const;

private:
    IDataBase* db_; // not owned; databases live for the whole process
};

// Null for a null or closed document.
std::unique_ptr<IUsedFontList> QueryUsedFontList(IDocument* doc);

// Adds a font object for every distinct family and style that a style names and the list has
// not yet; nothing for a database without document or workspace.
void updateUsedFonts(IDataBase& db);

} // namespace host
