// qvtool pdf-route TEMPLATE DATAFILE --preset NAME [--start N] [--offset N] [--copies N]
// [--background COLUMN] [--var-data-only] [--bundle DIR] [--plugins DIR] -o OUT: the merge run
// into one PDF through the PDF route. Loads Quorvane.bundle from the plug-ins folder (default:
// the one beside the programs) as the export hook, takes the UI bundle's resources (default:
// QuorvaneUI.bundle there) for the progress window, the string tables and the barcode program,
// sets the run up as the run-settings dialog opens it (unless given), runs the PDF branch for
// the one batch and prints {"result","pages","chunks","exportSeconds","joinSeconds"}. Alerts
// go to stderr and take their default button. It works in the data file's folder, so relative
// image and background names are found.

#include "Verb.h"
#include "dataTable.h"

#include "datasource/MyTabData.h"
#include "document/documents.h"
#include "document/pdfStyles.h"
#include "foundation/pathUtils.h"
#include "foundation/strings.h"
#include "host/Application.h"
#include "host/PlugInManager.h"
#include "merge/mergePasteboard.h"
#include "palette/ActionData.h"
#include "palette/pdfRoute.h"
#include "palette/runSettings.h"
#include "platform/core/Bundle.h"
#include "platform/core/Pasteboard.h"
#include "platform/ui/AlertRequest.h"
#include "platform/ui/DefaultDriver.h"
#include "platform/ui/ScopedDriver.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

fs::path programDir() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

// Takes every default, as the command line has nobody to answer, and shows each alert's texts
// on stderr.
class StderrDriver : public plat::DefaultDriver {
protected:
    plat::AlertButton answerAlert(const plat::AlertRequest& request) override {
        std::string line = request.message;
        if (!request.informativeText.empty()) {
            line += "\n" + request.informativeText;
        }
        line += "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        return plat::DefaultDriver::answerAlert(request);
    }
};

// The plug-ins, the UI bundle and the merge pasteboard as they were, however the verb ends.
class RunScope {
public:
    RunScope()
        : manager_(host::GetApplication().plugInList(), host::GetApplication().serviceRegistry(),
                   host::GetApplication().actionManager()),
          bundle_(qv::gBundle) {
        host::GetApplication().setPlugInManager(&manager_);
    }
    ~RunScope() {
        qv::mergePasteboard()->clearContents();
        manager_.UnloadAll();
        host::GetApplication().setPlugInManager(nullptr);
        qv::gBundle = bundle_;
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

    host::PlugInManager& manager() { return manager_; }

private:
    host::PlugInManager manager_;
    std::shared_ptr<plat::Bundle> bundle_;
};

struct Options {
    std::vector<std::string> positional;
    std::optional<std::string> preset;
    std::optional<std::string> out;
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> offset;
    std::optional<std::int64_t> copies;
    std::optional<std::string> background;
    bool varDataOnly = false;
    fs::path bundle = programDir().parent_path() / "plugins" / "QuorvaneUI.bundle";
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
        } else if (args[i] == "--background" && hasValue) {
            o.background = args[++i];
        } else if (args[i] == "--var-data-only") {
            o.varDataOnly = true;
        } else if (args[i] == "--bundle" && hasValue) {
            o.bundle = args[++i];
        } else if (args[i] == "--plugins" && hasValue) {
            o.plugIns = args[++i];
        } else {
            o.positional.push_back(args[i]);
        }
    }
    if (o.positional.size() != 2 || !o.preset || !o.out) {
        throw VerbError{"usage: pdf-route TEMPLATE DATAFILE --preset NAME [--start N] "
                        "[--offset N] [--copies N] [--background COLUMN] [--var-data-only] "
                        "[--bundle DIR] [--plugins DIR] -o OUT"};
    }
    return o;
}

std::int32_t int32Option(std::int64_t value, const char* what) {
    if (value < 1 || value > INT32_MAX) {
        throw VerbError{std::string(what) + " must lie between 1 and " + std::to_string(INT32_MAX)};
    }
    return static_cast<std::int32_t>(value);
}

// One background per record: the column's value, from an HFS path when it is one; none for a
// template of more than one page or a table without the column.
std::vector<std::string> backgroundPaths(const qv::MyTabData& table, const std::string& column,
                                         int pageCnt) {
    std::vector<std::string> paths;
    const std::vector<std::string> keys = table.keys();
    if (pageCnt != 1 || std::find(keys.begin(), keys.end(), column) == keys.end()) {
        return paths;
    }
    const plat::Value rows = table.rows();
    for (const plat::Value& row : rows.items()) {
        paths.push_back(qv::pathWithHFS(row.get(column).stringValue().value_or("")));
    }
    return paths;
}

int runPDFRoute(std::span<const std::string> args) {
    const Options o = parse(args);
    const std::string docPath = fs::absolute(o.positional[0]).string();
    const std::string dataPath = fs::absolute(o.positional[1]).string();
    const std::string outPath = fs::absolute(*o.out).string();
    const fs::path plugIns = fs::absolute(o.plugIns);
    const fs::path uiBundle = fs::absolute(o.bundle);
    std::error_code ec;
    if (!fs::is_directory(uiBundle / "Resources", ec)) {
        throw VerbError{"no bundle resources in " + uiBundle.string()};
    }
    const auto table = loadDataTable(dataPath, std::nullopt);
    fs::current_path(fs::path(dataPath).parent_path(), ec);
    if (ec) {
        throw VerbError{"cannot work in the folder of " + dataPath + ": " + ec.message()};
    }

    host::Application& app = host::GetApplication();
    std::string error;
    if (app.loadPDFPresets(
            programDir().parent_path() / "resources" / "host" / "pdfExportPresets.json", error) !=
        host::kSuccess) {
        throw VerbError{"PDF export presets: " + error};
    }
    if (qv::getPDFStyle(qv::Text(*o.preset)).GetDataBase() == nullptr) {
        throw VerbError{"no PDF export preset named \"" + *o.preset + "\""};
    }
    RunScope scope;
    if (scope.manager().LoadBundle(plugIns / "Quorvane.bundle", error) != host::kSuccess) {
        throw VerbError{"cannot load the model plug-in: " + error};
    }
    qv::gBundle = plat::Bundle::atPath(uiBundle);
    qv::setupStrings(-1);
    host::UIDRef doc = qv::openDoc2(docPath, false);
    if (doc.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + o.positional[0]};
    }

    qv::ActionData settings;
    qv::setupActionData(settings, doc, table.get());
    if (settings.maxFrameNumber == 0) {
        qv::closeDoc2(doc, false);
        throw VerbError{"the template has no numbered frame"};
    }
    // What the dialog shows when it opens.
    settings.startNr = 1;
    settings.offset = settings.maxFrameNumber;
    settings.copies = settings.uniqueFrameNumbers < 1
                          ? 0
                          : settings.numberOfRows / settings.uniqueFrameNumbers +
                                (settings.numberOfRows % settings.uniqueFrameNumbers != 0 ? 1 : 0);
    settings.pdfStyle = *o.preset;
    settings.openPDF = 0;
    if (o.start) {
        settings.startNr = int32Option(*o.start, "the start");
    }
    if (o.offset) {
        settings.offset = int32Option(*o.offset, "the offset");
    }
    if (o.copies) {
        settings.copies = int32Option(*o.copies, "the copies");
    }
    if (o.varDataOnly) {
        settings.varDataOnly = 1;
    }
    if (o.background) {
        settings.background = *o.background;
    }
    std::vector<std::string> bgPaths;
    if (!settings.background.empty()) {
        bgPaths = backgroundPaths(*table, settings.background, qv::pageCntForDoc(doc));
    }

    qv::PDFRouteStats stats;
    bool result = false;
    {
        const auto driver = std::make_shared<StderrDriver>();
        const plat::ScopedDriver scopedDriver(driver);
        result = qv::runPDFBranch(doc, {settings.startNr - 1, settings.copies}, settings,
                                  table->rows(), bgPaths, outPath, &stats);
    }
    qv::closeDoc2(doc, false);

    json out;
    out["result"] = result;
    out["pages"] = stats.pages;
    out["chunks"] = stats.chunks;
    out["exportSeconds"] = stats.exportSeconds;
    out["joinSeconds"] = stats.joinSeconds;
    const std::string dumped = out.dump() + "\n";
    std::fwrite(dumped.data(), 1, dumped.size(), stdout);
    return result ? 0 : 1;
}

const VerbRegistrar kPDFRoute{
    {"pdf-route",
     "pdf-route TEMPLATE DATAFILE --preset NAME [--start N] [--offset N] [--copies N] "
     "[--background COLUMN] [--var-data-only] [--bundle DIR] [--plugins DIR] -o OUT  "
     "merge into one PDF through the PDF route",
     runPDFRoute}};

} // namespace
