#pragma once

#include "host/UIDList.h"
#include "host/documentFile.h"

#include <memory>
#include <string>

// Snippets: page items with everything below them (their stories, inline frames, placed
// content, links and labels, and the styles and swatches they use), in the document file's JSON
// under the format "qvhost-snippet", version 1. The file holds a small container document whose
// one layer of items holds exactly the snippet's items, named in a top-level "items" list.
namespace host {

class IPMStream;
class ISnippetImportTarget;

// Writes the items (page items of one open document, each once) to a write stream; the caller
// closes it. kInvalidItem for an empty list, an item of no page-item kind or of another kind
// of database; kFileWriteErr when the stream takes no bytes.
ErrorCode exportPageItemsToStream(IPMStream* stream, const UIDList& items);

// The strict reader: the document reader's limits and checks, plus exactly one spread, one
// layer of items holding the listed items and nothing else, and link paths either absolute or
// relative inside `folder` (resolved there). kBadFileFormat for anything else; `out` then
// stays empty.
ErrorCode parseSnippetText(const std::string& text, const std::string& folder,
                           const DocumentFileLimits& limits, std::unique_ptr<IDataBase>& out,
                           UIDList& items);

// Reads the stream whole (at most the limits' file size), checks it as parseSnippetText does
// (relative links beside the stream's file) and copies the items into the target, appended on
// top; the copies' UIDs go to `made` when given. The three values are kept as the SDK hands
// them. kBadFileFormat adds nothing; kInvalidItem for a closed target.
ErrorCode importStreamIntoTarget(IPMStream* stream, const ISnippetImportTarget& target, int32_t v1,
                                 int32_t v2, int32_t v3, UIDList* made = nullptr,
                                 const DocumentFileLimits& limits = {});

} // namespace host
