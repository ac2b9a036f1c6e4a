#pragma once

#include "host/UIDRef.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {
class IDataBase;
class ITextModel;
} // namespace host

// Frame processing: fills a whole document copy in place. Every numbered story (its first frame
// has a frame number of 1 or more) is put back to its template text from a backup story and
// filled from the record its frame number selects; every bound frame (an empty graphic frame
// with a frame number) gets the image or EAN-13 barcode its record names. The preview runs it
// on the front document with its own dictionary; the model plug-in runs it during the host's
// PDF export with the dictionary taken from the merge pasteboard (gProcDict).
//
// The dictionary's keys are those of merge/mergePasteboard.h. Everything runs on one thread at
// a time: the UI plug-in's main thread, or the thread that delivers the export events.
namespace qv {

// The dictionary of a running export: set by the setup from the pasteboard, dropped at the end
// event; nil when no export is being filled.
extern plat::Value gProcDict;

// Prepares the document: "dataBase", "pageCnt", the bound frames under "links" and a backup
// story per numbered story under "srcStory" and "dstStory". False for a dictionary that is no
// mutable dictionary, or a reference naming no open database (nothing is prepared then).
bool setupFrameProcessing(host::UIDRef& doc, plat::Value& dict);
// Takes the dictionary from the merge pasteboard into gProcDict (the pasteboard is cleared),
// then prepares the document with it; false when there was none.
bool setupFrameProcessing(host::UIDRef& doc);

// Fills the document copy that the 0-based page belongs to. A null database takes the one under
// "dataBase" of gProcDict (nothing when that names no open database).
void processFrames(host::IDataBase* db, plat::Value& dict, int page);
// The per-page entry of an export: fills with gProcDict on the first page of every copy. A
// "pageCnt" below 1, or no dictionary, does nothing.
void processFrames(host::IDataBase* db, int page);

// The end of a preview: the template text back, the backup stories and placed images gone. A
// null database takes the one under the dictionary's own "dataBase"; only frameless stories are
// deleted as backups.
void cleanupFrameProcessing(host::IDataBase* db, plat::Value& dict);
// The end of an export: drops gProcDict; the document keeps what the last copy filled.
void cleanupFrameProcessing();

// Walk callbacks; the context is the dictionary (plat::Value*). Both always go on.
// Appends a bound frame's UID to "links".
bool linkFrameCollector(const host::UIDRef& item, void* context);
// Backs up a numbered story: a new story with a copy of its text.
bool storyBackupCollector(host::ITextModel* story, void* context);
// Appends the UID as a number to the array under the key, made when missing.
void appendUIDForKey(plat::Value& dict, std::string_view key, const host::UIDRef& ref);

// Copies every backup story back into its story. Pairs whose entries name no story of the
// database are skipped.
void restoreNumberedStories(host::IDataBase* db, const plat::Value& dict);
// Deletes what is placed inside the bound frames, in one delete command. Entries naming no
// graphic frame of the database are skipped.
void removePlacedImages(host::IDataBase* db, const plat::Value& dict);

// The 0-based record that frame number k takes on the page: copy c = page / pageCnt starts at
// record startNr - 1 + c * offset, and frame k takes its k-th record. A pageCnt below 1 counts
// as 1. nullopt when the arithmetic leaves 64 bits (no record).
std::optional<std::int64_t> recordRowForPage(std::int64_t page, std::int64_t pageCnt,
                                             std::int64_t startNr, std::int64_t offset,
                                             std::int64_t frameNumber);

// The barcode program a dictionary may name: only "barcode" of a bundle's resources in the
// plug-ins folder that holds this plug-in's own bundle; nullopt for any other path, which then
// makes no barcode (the frame counts as a missing image).
std::optional<std::string> trustedBarcodeTool(const plat::Value& dict);
// The plug-ins folder that trustedBarcodeTool accepts tools from, instead of the one found
// from this plug-in's own bundle; nullopt goes back to that.
void setPlugInsFolderForTesting(std::optional<std::string> folder);

} // namespace qv
