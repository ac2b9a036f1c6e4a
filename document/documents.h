#pragma once

#include "foundation/textUtils.h"
#include "host/UIDRef.h"

#include <cstdint>

namespace host {
class IDataBase;
class IDocument;
} // namespace host

// The host's documents: the front one, paths and counts, saving, opening, closing, activation
// and redraw. Saves and opens give the host's 16-bit code (0 success, -1 when the operation
// cannot start). Which document is meant when none is given is said per function.
namespace qv {

host::IDocument* frontDoc();
host::UIDRef frontDocRef();

// The POSIX path of the document's file (of its original for an untitled copy); nil for a
// document never saved.
Text pathForDoc(host::IDataBase* db);
Text pathForDoc(host::IDocument* doc);
Text pathForDoc(const host::UIDRef& ref);

// No document: 0.
int spreadCntForDoc(host::IDocument* doc);
int spreadCntForDoc(const host::UIDRef& doc);
// No document: the front document's.
int pageCntForDoc(host::IDocument* doc);
int pageCntForDoc(const host::UIDRef& doc);

// A save answers the global error code after the call (0 when the handler declined).
int16_t saveDoc(const host::UIDRef& doc);
int16_t saveDoc(host::IDocument* doc);
int16_t saveDocAs(const host::UIDRef& doc, const Text& path);
int16_t saveDocAs(host::IDocument* doc, const Text& path);
// Removes the file at the path (a file or symbolic link, never a folder) once the handler
// agrees, then writes the copy.
int16_t saveCopyAs(host::IDocument* doc, const Text& path);
int16_t saveCopyAs(const host::UIDRef& doc, const Text& path);

// Opens without a window unless `flag`; the empty reference on failure.
host::UIDRef openDoc2(const Text& path, bool flag);
host::UIDRef openDoc1(const Text& path);
// Always 0.
int openWindowForDoc(const host::UIDRef& doc);

void closeDoc(const host::UIDRef& doc);
void closeDoc(host::IDocument* doc);
void closeDocWindows(const host::UIDRef& doc);
// Closes the windows, then the document; with `deleteFile` removes its file afterwards.
void closeDoc2(const host::UIDRef& doc, bool deleteFile);
void closeDoc2(host::IDocument* doc);

bool makeDocActive(host::IDocument* doc);
bool makeDocActive(host::IDataBase* db);
bool makeDocActive(const host::UIDRef& doc);
// No document: the front document.
void redrawDoc(host::IDocument* doc);
void redrawDoc(host::IDataBase* db);
void redrawDoc(const host::UIDRef& doc);

} // namespace qv
