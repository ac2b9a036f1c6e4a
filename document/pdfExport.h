#pragma once

#include "foundation/textUtils.h"
#include "host/PMString.h"
#include "host/Types.h"
#include "host/UIDList.h"

namespace host {
class IDFile;
class IDocument;
class TaskInfo;
} // namespace host

// Whole-document PDF exports through the host's export provider, and the small functions around
// export tasks: page lists, responder signals, provider indexes and task alerts. Main thread
// only; only the UI plug-in has them.
namespace qv {

// Exports the document to path through the PDF export provider under the preset (its export
// preferences, when it names one) and all pages. The file at path is removed first, so a failed
// export leaves none. A value above 0 goes into the preferences' extra "value". True unless the
// provider or the preferences command is missing or refused, or the task ends in state 3.
bool saveAsPDF(host::IDocument* doc, const Text& path, const host::UIDRef& style, int value,
               host::K2::UIFlags flags);
// False without exporting when the reference is no document.
bool saveAsPDF(const host::UIDRef& doc, const Text& path, const host::UIDRef& style, int value,
               host::K2::UIFlags flags);
// The preset by name; without one the host's preferences stay as it made them.
bool saveAsPDF(const host::UIDRef& doc, const Text& path, const Text& styleName, int value,
               host::K2::UIFlags flags);

// Appends the UIDs of the document's pages in page-list order; nothing for a null document.
void setupPageUIDs(host::IDocument* doc, host::UIDList* list);
// Sends the signal (before-export or after-export) through a new responder-signal manager with
// the document, file, format name and flags in its export-signal data; nothing when the host
// cannot make the manager.
void notifyResponders(host::IDocument* doc, host::ServiceID service, const host::IDFile& file,
                      const Text& formatName, host::K2::UIFlags flags);

// The index of the first export provider that can export the format for the document; -1 when
// none can or there is no registry or provider.
int getExportProviderIndex(host::IDocument* doc, const host::PMString& formatName);
// The index of the first import provider that reads the format; -1 when none does.
int getImportProviderIndex(host::IDocument* doc, const host::PMString& formatName);
// Shows the task's alert messages, joined by line feeds, in one alert exactly as the host wrote
// them; nothing when there are none.
void showAlertMessages(const host::TaskInfo& task);

} // namespace qv
