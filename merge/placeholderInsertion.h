#pragma once

#include "document/TextSelection.h"
#include "host/UIDRef.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace host {
class ITextModel;
}

// Placeholders around the palette: inserting one for a column where the user edits, and
// listing the placeholders of a document that name no column before a run starts.
namespace qv {

// Inserts "<<name>>" (with one blank before ">>" when addSpace) at the selection's end; the
// selected text stays. An unnumbered text frame gets frame number 1, so that its story takes
// part in frame processing.
void insertPlaceholder(TextSelection& selection, std::string_view name, bool addSpace);

// Every placeholder of the document's stories whose key (blanks around it removed) is none of
// the columns, in story order, then text order, duplicates kept.
std::vector<std::string> missingPlaceHolders(const host::UIDRef& doc,
                                             const std::vector<std::string>& columns);

// What the story walk carries.
struct MissingPlaceHoldersContext {
    const std::vector<std::string>* columns = nullptr;
    std::vector<std::string> missing;
};
// Story-walk callback; the context is a MissingPlaceHoldersContext. Always goes on.
bool collectMissingPlaceHolders(host::ITextModel* story, void* context);

// The keys of one text's placeholders as "<<.+?>>" finds them left to right, where "." matches
// no line terminator (LF, VT, FF, CR, NEL, U+2028, U+2029) and an empty "<<>>" is skipped, as
// the fill skips it. Each key is the inner text with blanks (U+0020) around it removed.
std::vector<std::u16string> placeHolderKeys(std::u16string_view text);

} // namespace qv
