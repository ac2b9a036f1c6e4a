/*
 * Exports a merge as one PDF by running several smaller host exports and joining their files.
 * runPDFBranch fills a dictionary with the run's settings and can switch off printing for
 * unnumbered frames; saveAsPDF3 turns exceptions into alerts around runRoute, which does the work.
 * For each chunk runRoute puts the dictionary on the merge pasteboard, exports to a temporary file
 * and then reads the merge reports, an order the export depends on. The dictionary is shared along
 * the whole path and is changed for each chunk.
 */
#include "palette/pdfRoute.h"

#include "document/dataNode.h"
#include "document/documents.h"
#include "document/enumerations.h"
#include "document/pagesAndSpreads.h"
#include "document/pdfExport.h"
#include "document/pdfStyles.h"
#include "document/productOps.h"
#include "foundation/MyProgressController.h"
#include "foundation/alerts.h"
#include "foundation/dictRecords.h"
#include "foundation/hostConversions.h"
#include "foundation/log.h"
#include "foundation/pathUtils.h"
#include "foundation/workspaceUtils.h"
#include "host/Application.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IPDFExportPrefs.h"
#include "host/IPDFExportProvider.h"
#include "host/InterfacePtr.h"
#include "host/PDFExportSettings.h"
#include "host/PDFExportStyle.h"
#include "host/ServiceRegistry.h"
#include "host/TaskInfo.h"
#include "merge/mergePasteboard.h"
#include "pdf/pdfJoin.h"
#include "platform/core/Pasteboard.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace qv {

namespace {

// A single host export never covers more copies than this.
constexpr std::int64_t kMaxChunkCopies = 500;
// From this many copies on, every chunk but the last holds kMaxChunkCopies.
constexpr std::int64_t kFixedChunksFrom = 2505;
// Below this many copies the run is one chunk.
constexpr std::int64_t kOneChunkBelow = 25;
// Divides runs of 25 to 2504 copies. A remainder makes one more chunk: 27 copies give five chunks
// of 5 and one of 2.
constexpr std::int64_t kChunksPerRun = 5;

// The merge dictionary's integers come from outside the route: sums and products saturate
// instead of wrapping.
std::int64_t added(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out)) {
        // A sum can only overflow when both terms have the same sign, so the sign of b alone tells
        // which limit was passed.
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    }
    return out;
}

std::int64_t multiplied(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_mul_overflow(a, b, &out)) {
        // Factors of different sign overflow downwards, those of the same sign upwards.
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                                  : std::numeric_limits<std::int64_t>::max();
    }
    return out;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Null for a null reference and for a database that is no longer valid, so the document is not
// asked for from a closed database.
host::IDocument* documentOf(const host::UIDRef& doc) {
    host::IDataBase* db = doc.GetDataBase();
    if (db == nullptr || !db->IsValid()) {
        return nullptr;
    }
    return db->document();
}

// Null when the style names no usable preset. runRoute then exports with the settings the command
// came with.
const host::PDFExportStyle* presetOf(const host::UIDRef& style) {
    host::IDataBase* db = style.GetDataBase();
    if (db == nullptr || !db->IsValid()) {
        return nullptr;
    }
    return db->instantiate<host::PDFExportStyle>(style.GetUID());
}

// The page range repeats pages, but an export of spreads draws whole spreads: with a spread of
// two or more pages every copy would come out with the wrong pages.
bool exportsWrongPages(host::IDocument* doc, const host::UIDRef& style) {
    const host::PDFExportStyle* preset = presetOf(style);
    if (preset == nullptr || preset->prefs().GetExportSpreads() != 1 || doc == nullptr) {
        return false;
    }
    const host::UIDRef ref(doc->GetDataBase(), doc->GetUID());
    const int spreads = spreadCntForDoc(doc);
    for (int i = 0; i < spreads; ++i) {
        // One spread of two or more pages is enough to refuse the export. A document with
        // single-page spreads passes even when the preset exports spreads.
        if (pageCntForSpread(ref, i) > 1) {
            return true;
        }
    }
    return false;
}

// The backgrounds of the output pages: page i takes the record (startNr - 1) + i x offset, so
// a run that does not start at record 1, or takes several records per copy, still lays each
// record's background under its own copy; pages past the list get none.
std::vector<std::string> backgroundsForPages(const std::vector<std::string>& bgPaths,
                                             std::int64_t startNr, std::int64_t offset,
                                             std::int64_t pages) {
    std::vector<std::string> out;
    if (bgPaths.empty() || pages < 1) {
        return out;
    }
    bool any = false;
    out.reserve(static_cast<std::size_t>(pages));
    for (std::int64_t i = 0; i < pages; ++i) {
        // With startNr 3 and offset 2, pages 0, 1 and 2 take the entries 2, 4 and 6. A start of 0
        // gives index -1 for the first page, which then gets no background.
        const std::int64_t index = added(startNr - 1, multiplied(i, offset));
        if (index >= 0 && std::cmp_less(index, bgPaths.size())) {
            out.push_back(bgPaths[static_cast<std::size_t>(index)]);
            any = any || !out.back().empty();
        } else {
            out.emplace_back();
        }
    }
    // A list with nothing but empty paths is returned as an empty one. writeOutput tests for that,
    // and can then move a single chunk without joining.
    if (!any) {
        out.clear();
    }
    return out;
}

// What the route leaves behind however it ends: the progress window closed, the page range
// back to "1" and off, the merge pasteboard empty.
class RouteEnd {
public:
    // Holds the settings without owning them, so they must outlive this object. It is created
    // right after the page range has been switched on, so each later way out of runRoute passes
    // through finish.
    explicit RouteEnd(host::PDFExportSettings* range) : range_(range) {}
    ~RouteEnd() { finish(); }
    RouteEnd(const RouteEnd&) = delete;
    RouteEnd& operator=(const RouteEnd&) = delete;

    void setProgress(std::shared_ptr<MyProgressController> progress) {
        progress_ = std::move(progress);
    }
    void finish() {
        if (done_) {
            return;
        }
        // Set before the work, so the destructor does nothing after an explicit call.
        done_ = true;
        // Null when the route ends before its progress window was opened.
        if (progress_) {
            progress_->endSession();
        }
        MyLog("...done");
        range_->SetPageRangePrefs({0, "1"});
        mergePasteboard()->clearContents();
    }

private:
    host::PDFExportSettings* range_;
    std::shared_ptr<MyProgressController> progress_;
    bool done_ = false;
};

// Why the chunk loop stopped.
enum class Stop { kNone, kCancel, kReport, kFailure };

// Removes the files; the chunks of a run are only removed once the output holds them.
void removeChunks(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        removeFile(path);
    }
}

// Joins (or moves) this run's chunk files into outPath; false after an alert.
bool writeOutput(const std::vector<std::string>& chunks,
                 const std::vector<std::string>& backgrounds, std::int64_t chunkSize,
                 const std::string& outPath) {
    // Both conditions are needed: one chunk with backgrounds still has to go through the join,
    // which is what lays them in.
    if (chunks.size() == 1 && backgrounds.empty()) {
        // A single chunk is the output as the host wrote it, page labels and all.
        if (!moveItemToPath(chunks.front(), outPath)) {
            msgBox("pdfJoinErr", outPath);
            return false;
        }
        return true;
    }
    const PDFJoinResult joined =
        joinPDFFiles(chunks, backgrounds, static_cast<std::size_t>(chunkSize), outPath);
    if (!joined.written) {
        // The reason for the failure is handed to the alert through this message, and emptied
        // afterwards so that it does not stay set for a later alert.
        setMsg2(joined.error);
        msgBox("pdfJoinErr", outPath);
        setMsg2(std::nullopt);
        return false;
    }
    removeChunks(chunks);
    return true;
}

bool runRoute(host::IDocument* doc, const std::string& outPath,
              const std::vector<std::string>& bgPaths, const host::UIDRef& pdfStyle,
              plat::Value& params, PDFRouteStats& stats) {
    host::Application& app = host::GetApplication();
    host::InterfacePtr<host::IPMUnknown> boss(app.serviceRegistry().QueryServiceProviderByClassID(
        host::kService::kExportProvider, host::kCmd::kPDFExportProvider));
    host::InterfacePtr<host::IPDFExportProvider> provider(boss.get());
    if (!provider) {
        return false;
    }
    if (exportsWrongPages(doc, pdfStyle)) {
        msgBox("pdfSpreadsErr");
        return false;
    }
    removeFile(outPath);

    std::unique_ptr<host::Command> cmd = host::createCommand(host::kCmd::kSetPDFExportPrefs);
    host::IPDFExportPrefs* prefs = cmd == nullptr ? nullptr : cmd->pdfExportPrefs();
    if (prefs == nullptr) {
        return false;
    }
    if (const host::PDFExportStyle* preset = presetOf(pdfStyle)) {
        // The preset is copied into the command before the command is processed. Changed
        // afterwards, the settings would no longer reach the host through it.
        prefs->CopyPrefs(preset->prefs());
    }
    if (host::CmdUtils::ProcessCommand(cmd.get()) != host::kSuccess) {
        return false;
    }
    host::PDFExportSettings* range = app.pageRangePrefs();
    if (range == nullptr) {
        return false;
    }
    // Switches the range on and keeps its present text, which each chunk replaces with its own.
    range->SetPageRangePrefs({1, range->GetPageRangePrefs().text});
    RouteEnd end(range);

    // Kept apart from the running startNr, because the backgrounds are counted from the start of
    // the whole run.
    const std::int64_t firstNr = integerForKey(params, kStartNrKey, 0);
    const std::int64_t copies = integerForKey(params, kCopiesKey, 0);
    const std::int64_t offset = integerForKey(params, kOffsetKey, 0);
    const std::vector<std::int64_t> plan = chunkPlanForCopies(copies);
    // The first chunk is never smaller than the others, so its size stands for all but possibly
    // the last.
    const std::int64_t chunkSize = plan.empty() ? 0 : plan.front();
    const std::int64_t pageCnt = pageCntForDoc(doc);
    setIntegerForKey(params, kPageCntKey, pageCnt);
    stats.chunks = static_cast<std::int64_t>(plan.size());

    const auto progress = MyProgressController::progressController();
    // One step per chunk, whatever its number of copies.
    progress->setMaxValue(static_cast<double>(plan.size()));
    progress->beginSession();
    end.setProgress(progress);

    const std::uintptr_t dbHandle = doc == nullptr ? 0 : doc->GetDataBase()->handle();
    std::vector<std::string> chunks; // this run's chunk files, in order
    std::int64_t startNr = firstNr;
    std::int64_t pagesBefore = 0;
    std::int64_t copiesExported = 0;
    Stop stop = Stop::kNone;
    for (std::size_t i = 0; i < plan.size() && stop == Stop::kNone; ++i) {
        const std::int64_t k = plan[i];
        // These two entries are overwritten for each chunk, so after the run the caller's
        // dictionary describes the last chunk begun and not the whole run.
        setIntegerForKey(params, kStartNrKey, startNr);
        setIntegerForKey(params, kCopiesKey, k);
        putMergeDictionary(params);
        // Answer 2 is a cancel. It ends the loop before this chunk is exported, and the chunks
        // finished so far are still joined below.
        if (progress->runSessionAndIncrement(chunkLabel(startNr, k, offset)) == 2) {
            stats.cancelled = true;
            stop = Stop::kCancel;
            break;
        }
        // Repeating the document's pages in the range gives one export with k copies in it.
        range->SetPageRangePrefs({1, pageRangeForChunk(pageCntForDoc(doc), k)});

        const Text chunk = temporaryPath("quorvane_" + std::to_string(i), std::string("pdf"));
        // A file left by an earlier run under this name must never pass for this chunk.
        if (!chunk || !removeFile(*chunk) || pathExists(*chunk)) {
            msgBox("pdfExportErr");
            stop = Stop::kFailure;
            break;
        }
        MyLog("exportPDF: db=%lx, %@", static_cast<unsigned long>(dbHandle), *chunk);
        const auto started = std::chrono::steady_clock::now();
        host::TaskInfo task;
        provider->ExportToFile(IDFileWithPath(chunk), doc, nullptr, host::PMString(u"PDF"),
                               host::K2::kSuppressUI, task);
        // The route waits here, since the state, the alerts, the reports and the chunk file are
        // all read after the export has ended.
        const std::int32_t state = task.WaitForTask();
        stats.exportSeconds += secondsSince(started);
        MyLog("tastState2: %d", state);

        if (state == host::TaskInfo::kFailed) {
            if (task.GetAlertMessages().empty()) {
                msgBox("pdfExportErr");
            } else {
                showAlertMessages(task);
            }
            removeFile(*chunk);
            stop = Stop::kFailure;
            break;
        }
        // The model plug-in takes the dictionary at the start of every export: when it is still
        // there, nothing filled these copies, and unfilled copies must not pass for the output.
        if (mergePasteboard()->propertyList(kMergeDictionaryType).has_value()) {
            msgBox("noExportHookErr");
            removeFile(*chunk);
            stop = Stop::kFailure;
            break;
        }
        if (pathExists(*chunk)) {
            chunks.push_back(*chunk);
            copiesExported = added(copiesExported, k);
        }

        for (const auto& [kind, action, key] :
             {std::tuple{kOversetReport, kOversetActionKey, "oversetErr"},
              std::tuple{kMissingImgReport, kMissingImgActionKey, "missingImgErr"}}) {
            // Action 2 ignores this kind of report, and its pasteboard entry is not even looked
            // at.
            if (integerForKey(params, action, 0) == 2) {
                continue;
            }
            if (const auto page = mergeReport(kind)) {
                // The reported page counts within the chunk. With 2 pages and chunks of 5 copies,
                // page 3 of the third chunk is reported as 20 + 3 = 23.
                stats.reportedPage = added(*page, pagesBefore);
                msgBox(key, stats.reportedPage);
                // The break leaves just the loop over the reports; the stop value ends the chunk
                // loop. This chunk is already in the list, so its pages are part of the output.
                stop = Stop::kReport;
                break;
            }
        }
        // The next chunk begins after the records this one used: start 1, 5 copies and offset 2
        // give 11.
        startNr = added(startNr, multiplied(k, offset));
        // Counting with the full chunk size is exact, because only the last chunk can be smaller
        // and no chunk follows it.
        pagesBefore = added(pagesBefore, multiplied(pageCnt, chunkSize));
    }
    // Called before the join, so the progress window is closed and the merge pasteboard empty
    // before writeOutput can show an alert.
    end.finish();

    MyLog("mergePDFDocs");
    stats.exported = static_cast<std::int64_t>(chunks.size());
    bool written = true;
    // Chunks exported before a cancel, a report or a failure are written too.
    if (!chunks.empty()) {
        const auto started = std::chrono::steady_clock::now();
        const std::int64_t pages = multiplied(copiesExported, pageCnt);
        written = writeOutput(chunks, backgroundsForPages(bgPaths, firstNr, offset, pages),
                              chunkSize, outPath);
        stats.joinSeconds = secondsSince(started);
        stats.pages = written ? pages : 0;
    }
    MyLog("...done");
    // A cancel or a report does not make the result false. Callers who need to know look at
    // stats.cancelled and stats.reportedPage.
    return written && stop != Stop::kFailure;
}

// Callback for EnumBoxes; context must be the array the UIDs are appended to. A frame number of 0
// means that the frame has none.
bool collectUnnumbered(const host::UIDRef& item, void* context) {
    if (frameNumberForFrame(item) == 0) {
        static_cast<plat::Value*>(context)->append(
            plat::Value(static_cast<std::int64_t>(item.GetUID())));
    }
    return true;
}

// Gives the frames their printing back however the branch ends.
class PrintingRestore {
public:
    // Takes the list that framesNotToPrint returned, whose frames have already been switched off
    // by then.
    PrintingRestore(const host::UIDRef& doc, plat::Value uids)
        : doc_(doc), uids_(std::move(uids)) {}
    ~PrintingRestore() { setPrintingForFrames(doc_, uids_, true); }
    PrintingRestore(const PrintingRestore&) = delete;
    PrintingRestore& operator=(const PrintingRestore&) = delete;

private:
    host::UIDRef doc_;
    plat::Value uids_;
};

} // namespace

// Zero or fewer copies give an empty plan. 24 copies stay one chunk, 25 give five of 5, 104 give
// five of 20 and one of 4, and 2505 give five of 500 and one of 5. The sizes add up to the number
// of copies.
std::vector<std::int64_t> chunkPlanForCopies(std::int64_t copies) {
    std::vector<std::int64_t> plan;
    if (copies < 1) {
        return plan;
    }
    std::int64_t size = copies;
    // 2505 is the first number whose fifth, 501, would exceed kMaxChunkCopies. The division below
    // gives at most 2504 / 5 = 500.
    if (copies >= kFixedChunksFrom) {
        size = kMaxChunkCopies;
    } else if (copies >= kOneChunkBelow) {
        size = copies / kChunksPerRun;
    }
    std::int64_t rest = copies;
    if (rest > size) {
        plan.reserve(static_cast<std::size_t>(rest / size + 1));
        // Strictly greater: a rest equal to the chunk size is the last chunk.
        while (rest > size) {
            plan.push_back(size);
            rest -= size;
        }
    }
    // The rest lies between 1 and size here, so no empty chunk is added: 1000 copies end with a
    // fifth chunk of 200.
    if (rest > 0) {
        plan.push_back(rest);
    }
    return plan;
}

// 2 pages and 3 copies give "1,2,1,2,1,2". Without pages or copies the text is empty.
std::string pageRangeForChunk(std::int64_t pageCnt, std::int64_t copies) {
    std::string range;
    for (std::int64_t c = 0; c < copies; ++c) {
        for (std::int64_t p = 1; p <= pageCnt; ++p) {
            if (!range.empty()) {
                range += ',';
            }
            range += std::to_string(p);
        }
    }
    return range;
}

// The records a chunk covers, both ends included: start 1, 5 copies and offset 2 take ten records,
// so the label is "1-10".
std::string chunkLabel(std::int64_t startNr, std::int64_t copies, std::int64_t offset) {
    return std::to_string(startNr) + "-" +
           std::to_string(added(added(startNr, multiplied(copies, offset)), -1));
}

bool saveAsPDF3(host::IDocument* doc, const std::string& outPath,
                const std::vector<std::string>& bgPaths, const host::UIDRef& pdfStyle,
                plat::Value& params, PDFRouteStats* stats) {
    PDFRouteStats local;
    // Without a record from the caller the numbers go to a local one, so runRoute can write them
    // without a test. They are cleared first, so values of an earlier run do not remain.
    PDFRouteStats& out = stats == nullptr ? local : *stats;
    out = {};
    try {
        // When this throws, the cleanup in runRoute has already run before the alert below
        // appears.
        return runRoute(doc, outPath, bgPaths, pdfStyle, params, out);
    } catch (const std::exception& e) {
        msgBox(e);
    } catch (...) {
        msgBox(std::runtime_error("unknown error"));
    }
    return false;
}

bool saveAsPDF3(const host::UIDRef& doc, const std::string& outPath,
                const std::vector<std::string>& bgPaths, const host::UIDRef& pdfStyle,
                plat::Value& params, PDFRouteStats* stats) {
    return saveAsPDF3(documentOf(doc), outPath, bgPaths, pdfStyle, params, stats);
}

// Besides listing the frames it switches off their printing, so a caller has to give it back, as
// runPDFBranch does with PrintingRestore. The list is empty, and nothing is changed, when all data
// is to print or the document is not open.
plat::Value framesNotToPrint(const host::UIDRef& doc, bool varDataOnly) {
    plat::Value uids = plat::Value::array();
    if (!varDataOnly || documentOf(doc) == nullptr) {
        return uids;
    }
    EnumBoxes(doc, collectUnnumbered, &uids);
    setPrintingForFrames(doc, uids, false);
    return uids;
}

bool runPDFBranch(const host::UIDRef& doc, const RunBatch& batch, const ActionData& settings,
                  const plat::Value& rows, const std::vector<std::string>& bgPaths,
                  const std::string& outPath, PDFRouteStats* stats) {
    plat::Value params = plat::Value::dictionary();
    // The batch counts records from 0, the dictionary from 1. A batch start of 4 goes in as 5, and
    // backgroundsForPages takes the 1 off again to index its list.
    setIntegerForKey(params, kStartNrKey, added(batch.startNr, 1));
    setIntegerForKey(params, kOffsetKey, settings.offset);
    setIntegerForKey(params, kCopiesKey, batch.copies);
    setIntegerForKey(params, kRmvEmptyLinesKey, settings.rmvEmptyLines);
    setIntegerForKey(params, kOversetActionKey, settings.oversetAction);
    setIntegerForKey(params, kMissingImgActionKey, settings.missingImgAction);
    setStringForKey(params, kPathKey, outPath);
    params.set(kRowsKey, rows);
    setBarcodePath(params);

    bool result = false;
    {
        // The block limits how long the frames stay switched off: they print again as soon as the
        // export has returned or thrown, and before the output is opened.
        const PrintingRestore restore(doc, framesNotToPrint(doc, settings.varDataOnly == 1));
        const host::UIDRef style = getPDFStyle(settings.pdfStyle);
        setShowPreviewAfterPDFExport(false);
        result = saveAsPDF3(doc, outPath, bgPaths, style, params, stats);
    }
    // Only what this run wrote is opened: a refused run has removed or kept nothing to show.
    if (settings.openPDF != 0 && pathIsFile(outPath)) {
        openDocWithPath(outPath);
    }
    return result;
}

} // namespace qv
