// qvtool export-filled TEMPLATE DATAFILE --preset NAME [--start N] [--offset N] [--copies N]
// [--plugins DIR] -o OUT: a PDF run of one chunk through the model plug-in. Loads
// Quorvane.bundle from the plug-ins folder (default: the one beside the programs), puts the
// merge dictionary on the merge pasteboard as the PDF route does (start, offset and copies as
// the run-settings dialog opens them unless given), exports the template's pages once per copy
// with the preset, and prints {"state","pages","overset","missingImg","taken"}: the export
// task's state, the pages exported, the reports, and whether the plug-in took the dictionary.
// It works in the data file's folder, so relative image names are found.

#include "Verb.h"
#include "dataTable.h"
#include "plugInRun.h"

#include "datasource/MyTabData.h"
#include "document/dataNode.h"
#include "document/documents.h"
#include "document/pdfStyles.h"
#include "document/productOps.h"
#include "foundation/dictRecords.h"
#include "host/Application.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/IDataBase.h"
#include "host/IPDFExportProvider.h"
#include "host/PlugInManager.h"
#include "host/TaskInfo.h"
#include "merge/mergePasteboard.h"
#include "palette/pdfRoute.h"
#include "platform/core/Pasteboard.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// A page range of a few pages per copy stays far below this; it bounds the range text.
constexpr std::int64_t kMaxPages = 100000;

json nullable(const std::optional<std::int64_t>& value) {
    return value ? json(*value) : json();
}

struct Options {
    std::vector<std::string> positional;
    std::optional<std::string> preset;
    std::optional<std::string> out;
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> offset;
    std::optional<std::int64_t> copies;
    fs::path plugIns = programDir().parent_path() / "plugins";
};

Options parse(std::span<const std::string> args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--preset" && hasValue) {
            o.preset = args[++i];
        } else if (args[i] == "-o" && hasValue) {
            o.out = args[++i];
        } else if (args[i] == "--start" && hasValue) {
            o.start = integerArgument(args[++i], "the start");
        } else if (args[i] == "--offset" && hasValue) {
            o.offset = integerArgument(args[++i], "the offset");
        } else if (args[i] == "--copies" && hasValue) {
            o.copies = integerArgument(args[++i], "the copies");
        } else if (args[i] == "--plugins" && hasValue) {
            o.plugIns = args[++i];
        } else {
            o.positional.push_back(args[i]);
        }
    }
    if (o.positional.size() != 2 || !o.preset || !o.out) {
        throw VerbError{"usage: export-filled TEMPLATE DATAFILE --preset NAME [--start N] "
                        "[--offset N] [--copies N] [--plugins DIR] -o OUT"};
    }
    return o;
}

int runExportFilled(std::span<const std::string> args) {
    const Options o = parse(args);
    const std::string docPath = fs::absolute(o.positional[0]).string();
    const std::string dataPath = fs::absolute(o.positional[1]).string();
    const std::string outPath = fs::absolute(*o.out).string();
    const fs::path plugIns = fs::absolute(o.plugIns);
    const auto table = loadDataTable(dataPath, std::nullopt);
    std::error_code ec;
    workInFolderOf(dataPath);

    host::Application& app = host::GetApplication();
    loadHostPDFPresets();
    const host::UIDRef preset = qv::getPDFStyle(qv::Text(*o.preset));
    if (preset.GetDataBase() == nullptr) {
        throw VerbError{"no PDF export preset named \"" + *o.preset + "\""};
    }
    PlugInRunScope scope;
    scope.loadModelPlugIn(plugIns);
    const host::UIDRef doc = qv::openDoc2(docPath, false);
    if (doc.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + o.positional[0]};
    }

    // The run settings as the dialog opens them.
    const std::int64_t unique = qv::uniqueFrameNumbersForDoc(doc);
    if (qv::maxFrameNumberForDoc(doc) == 0 || unique == 0) {
        qv::closeDoc2(doc, false);
        throw VerbError{"the template has no numbered frame"};
    }
    const std::int64_t rows = table->numberOfRows();
    const std::int64_t copies = o.copies.value_or(rows / unique + (rows % unique != 0 ? 1 : 0));
    const std::int64_t pageCnt = qv::pageCntForDoc(doc);
    if (copies < 1 || pageCnt < 1 || copies > kMaxPages / pageCnt) {
        qv::closeDoc2(doc, false);
        throw VerbError{"the copies must lie between 1 and " + std::to_string(kMaxPages) +
                        " pages' worth"};
    }

    // The merge dictionary as the PDF route puts it on the pasteboard.
    plat::Value dict = plat::Value::dictionary();
    dict.set(qv::kRowsKey, table->rows());
    qv::setIntegerForKey(dict, qv::kStartNrKey, o.start.value_or(1));
    qv::setIntegerForKey(dict, qv::kOffsetKey, o.offset.value_or(qv::maxFrameNumberForDoc(doc)));
    qv::setIntegerForKey(dict, qv::kCopiesKey, copies);
    qv::setIntegerForKey(dict, qv::kPageCntKey, pageCnt);
    qv::setIntegerForKey(dict, qv::kRmvEmptyLinesKey, qv::integerForDoc(doc, "rmvEmptyLines", 1));
    qv::setIntegerForKey(dict, qv::kOversetActionKey, qv::integerForDoc(doc, "oversetAction", 0));
    qv::setIntegerForKey(dict, qv::kMissingImgActionKey,
                         qv::integerForDoc(doc, "missingImgAction", 0));
    qv::setStringForKey(dict, qv::kPathKey, outPath);
    const fs::path barcode = plugIns / "Quorvane.bundle" / "Resources" / "barcode";
    if (fs::is_regular_file(barcode, ec)) {
        qv::setStringForKey(dict, qv::kBarcodeKey, barcode.string());
    }

    auto prefs = host::createCommand(host::kCmd::kSetPDFExportPrefs);
    if (prefs == nullptr) {
        qv::closeDoc2(doc, false);
        throw VerbError{"the PDF export preferences cannot be set"};
    }
    qv::setupPDFExportPrefs(prefs->pdfExportPrefs(), preset);
    if (host::CmdUtils::ProcessCommand(prefs.get()) != host::kSuccess) {
        qv::closeDoc2(doc, false);
        throw VerbError{"the PDF export preferences cannot be set"};
    }
    app.pdfExportSettings().SetPageRangePrefs({1, qv::pageRangeForChunk(pageCnt, copies)});
    host::InterfacePtr<host::IPMUnknown> boss(app.serviceRegistry().QueryServiceProviderByClassID(
        host::kService::kExportProvider, host::kCmd::kPDFExportProvider));
    host::InterfacePtr<host::IPDFExportProvider> provider(boss.get());
    if (!provider) {
        qv::closeDoc2(doc, false);
        throw VerbError{"this host has no PDF export"};
    }

    qv::putMergeDictionary(dict);
    host::TaskInfo task;
    provider->ExportToFile(host::IDFile(outPath), doc.GetDataBase()->document(), nullptr,
                           host::PMString(u"PDF"), host::K2::kSuppressUI, task);
    const int32_t state = task.WaitForTask();
    qv::closeDoc2(doc, false);

    json out;
    out["state"] = state;
    out["pages"] = pageCnt * copies;
    out["overset"] = nullable(qv::mergeReport(qv::kOversetReport));
    out["missingImg"] = nullable(qv::mergeReport(qv::kMissingImgReport));
    out["taken"] = !qv::mergePasteboard()->propertyList(qv::kMergeDictionaryType).has_value();
    const std::string dumped = out.dump() + "\n";
    std::fwrite(dumped.data(), 1, dumped.size(), stdout);
    if (state != host::TaskInfo::kDone) {
        std::string why = "the export failed";
        for (const host::PMString& message : task.GetAlertMessages()) {
            why += ": " + message.utf8();
        }
        throw VerbError{why};
    }
    return 0;
}

const VerbRegistrar kExportFilled{
    {"export-filled",
     "export-filled TEMPLATE DATAFILE --preset NAME [--start N] [--offset N] [--copies N] "
     "[--plugins DIR] -o OUT  export the filled copies through the model plug-in",
     runExportFilled}};

} // namespace
