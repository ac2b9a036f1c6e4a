#pragma once

#include "host/UIDRef.h"
#include "palette/ActionData.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host {
class IDocument;
} // namespace host

// The merge run into one PDF: the host's own PDF export run once per chunk of document copies
// into the private temporary folder, the model plug-in filling each copy from the merge
// dictionary on the merge pasteboard, then the chunks joined into the output with the run's
// backgrounds laid under the pages. Main thread only; only the UI plug-in has it.
namespace qv {

// One batch of a run: its first record (0-based) and its document copies.
struct RunBatch {
    std::int64_t startNr = 0;
    std::int64_t copies = 0;
};

// What a route did, for callers that report on it.
struct PDFRouteStats {
    std::int64_t chunks = 0;       // chunks planned
    std::int64_t exported = 0;     // chunks exported and kept for the output
    std::int64_t pages = 0;        // pages in the output (0 when none was written)
    std::int64_t reportedPage = 0; // the page of a reported overset or missing image; 0 none
    bool cancelled = false;        // Cancel stopped the run
    double exportSeconds = 0;      // wall time spent in the host's exports
    double joinSeconds = 0;        // wall time of the join (or move) into the output
};

// Copies per chunk: one chunk below 25 copies, else chunks of a fifth of the copies (500 from
// 2500 on), the rest in the last chunk. Empty for no copies.
std::vector<std::int64_t> chunkPlanForCopies(std::int64_t copies);
// The pages 1 to pageCnt listed once per copy, joined by "," ("1,2,1,2").
std::string pageRangeForChunk(std::int64_t pageCnt, std::int64_t copies);
// The first and the last record of a chunk: "startNr-(startNr + copies x offset - 1)".
std::string chunkLabel(std::int64_t startNr, std::int64_t copies, std::int64_t offset);

// Runs the route for the document (null: none) under the preset (empty: the host's preferences
// as it makes them) with the merge dictionary params, which it changes in place ("pageCnt",
// and "startNr" and "copies" of the last chunk begun). bgPaths: a background PDF per record,
// empty for none; output page i gets bgPaths[(startNr - 1) + i x offset] when there is one.
// The file at outPath is removed first (a refused spreads preset keeps it). NO when the export
// cannot be set up or is refused, an export fails, no export hook took the dictionary, or the
// output cannot be written (each shown in an alert); YES after Cancel and after a reported
// overset or missing image (alerted), the output then holding the chunks exported so far.
// stats, when given, is filled in.
bool saveAsPDF3(host::IDocument* doc, const std::string& outPath,
                const std::vector<std::string>& bgPaths, const host::UIDRef& pdfStyle,
                plat::Value& params, PDFRouteStats* stats = nullptr);
// The same for the document the reference names (none: a null document).
bool saveAsPDF3(const host::UIDRef& doc, const std::string& outPath,
                const std::vector<std::string>& bgPaths, const host::UIDRef& pdfStyle,
                plat::Value& params, PDFRouteStats* stats = nullptr);

// With variable data only, makes every top-level page item of the document without a frame
// number non-printing in one command and answers their UIDs (numbers); else an empty array.
plat::Value framesNotToPrint(const host::UIDRef& doc, bool varDataOnly);

// The run dispatch's PDF branch for one batch: the merge dictionary from the batch, the
// settings (offset, rmvEmptyLines, oversetAction, missingImgAction, varDataOnly, pdfStyle,
// openPDF) and rows, the unnumbered frames non-printing with variable data only, the preview
// after export switched off, saveAsPDF3 with the preset named in the settings; the frames'
// printing given back however it ends, and outPath opened with "openPDF" when it exists.
// saveAsPDF3's answer.
bool runPDFBranch(const host::UIDRef& doc, const RunBatch& batch, const ActionData& settings,
                  const plat::Value& rows, const std::vector<std::string>& bgPaths,
                  const std::string& outPath, PDFRouteStats* stats = nullptr);

} // namespace qv
