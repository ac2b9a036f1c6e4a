// quorvane: the layout host application. Loads the plug-in bundles, then runs one verb.
#include "appVerbs.h"

#include "host/Application.h"
#include "host/PlugInManager.h"
#include "platform/core/Workspace.h"
#include "platform/core/systemLog.h"
#include "platform/script/WorkbookApplication.h"
#include "platform/ui/PolicyDriver.h"
#include "platform/ui/ScopedDriver.h"
#include "platform/ui/ScriptFileDriver.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <optional>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The folder of the running executable; the plug-ins and resources lie beside it.
fs::path executableDir() {
    // The kernel keeps /proc/self/exe as a link to the running binary, so this finds the real file
    // however the command was started. The overload with an error code does not throw when the
    // link cannot be read.
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // For /opt/q/bin/quorvane this gives /opt/q/bin. If the link cannot be read, the current
    // folder stands in for it.
    return ec ? fs::current_path() : self.parent_path();
}

// A preset file that fails to load is reported but does not end the run, so verbs that need no
// preset still work.
void loadPresets(const fs::path& base) {
    std::string error;
    const fs::path file = base / "resources" / "host" / "pdfExportPresets.json";
    if (host::GetApplication().loadPDFPresets(file, error) != host::kSuccess) {
        std::cerr << "quorvane: PDF export presets: " << error << "\n";
    }
}

} // namespace

// The order matters from here on: parse, presets, the driver that answers dialogs, plug-ins loaded
// and started, the verb, then shutdown and unloading. The early returns for usage errors and a bad
// script all come before the plug-in manager exists, so they have nothing to shut down.
int main(int argc, char** argv) {
    // A write past a file-size limit is an error the verb reports, not a silent death.
    std::signal(SIGXFSZ, SIG_IGN);
    CLI::App cli{"quorvane - the page-layout host: opens, prints and exports documents"};
    cli.set_version_flag("--version", std::string("quorvane ") + QV_VERSION + " (host stand-in)");
    // Exactly one verb must be given. The if chain that runs the verb relies on this and has no
    // final else.
    cli.require_subcommand(1);
    // The spreadsheet application that reads workbooks for the data tables.
    plat::WorkbookApplication::install(plat::Workspace::shared());
    // One level above the executable's folder: for /opt/q/bin/quorvane the base is /opt/q, so
    // plug-ins are looked for in /opt/q/plugins and presets under /opt/q/resources/host.
    const fs::path base = executableDir().parent_path();
    std::string plugIns = (base / "plugins").string();
    // The default must already be in the variable here, because capture_default_str copies its
    // present value into the help text.
    cli.add_option("--plugins", plugIns, "folder of the plug-in bundles")->capture_default_str();

    // Both open and dump write to this variable. They cannot clash, since only one verb is
    // accepted per run.
    fs::path doc;
    auto* open = cli.add_subcommand("open", "open a document and print its model");
    open->add_option("document", doc, "the document file")->required();
    auto* dump = cli.add_subcommand("dump", "print a document's model (as open)");
    dump->add_option("document", doc, "the document file")->required();

    // CLI11 keeps references to the variables bound to options and fills them during parse, so
    // they must all stay alive in main until then.
    quorvane::ExportRequest request;
    std::string range;
    auto* exp = cli.add_subcommand("export", "export a document as PDF");
    exp->add_option("document", request.doc, "the document file")->required();
    exp->add_option("--preset", request.preset, "name of the PDF export preset")->required();
    exp->add_option("--range", range, "pages, e.g. \"1,3-4,1\" (default: all)");
    exp->add_option("-o,--output", request.output, "the PDF file to write")->required();
    exp->add_flag("--strict", request.strict, "exit 1 when a placed file could not be drawn");

    quorvane::PaletteRequest palette;
    std::string mode;
    std::string selection;
    auto* pal = cli.add_subcommand("palette", "open a document with the palette and print it");
    pal->add_option("document", palette.doc, "the document file")->required();
    auto* data = pal->add_option("--data", palette.data, "data file to set as the data source");
    // Giving --sheet without --data is a usage error, so runPalette can look at the sheet only
    // when there is data.
    pal->add_option("--sheet", palette.sheet, "sheet of the data file")->needs(data);
    pal->add_option("--mode", mode, "document or text-frame")
        ->check(CLI::IsMember({"document", "text-frame"}));
    pal->add_option("--select", selection, "UIDs of the page items to select, comma-separated");
    pal->add_option("--paste", palette.paste, "text file put on the general pasteboard first");
    pal->add_option("--caret", palette.caret, "FRAME:INDEX, a text caret in that frame's story");
    pal->add_option("--wait", palette.wait, "seconds of the clock after each stage")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 86400.0));
    pal->add_option("--script", palette.script, "the driver's script file");
    pal->add_option("--call", palette.calls, "a request to the plug-ins' script providers");
    pal->add_flag("--close", palette.close, "close the palette by hand at the end");
    pal->add_flag("--dump", palette.dump, "print the document's model at the end");
    pal->add_option("--save-copy", palette.saveCopy, "save a copy of the document there");
    pal->add_flag("--pasteboard", palette.pasteboard, "print the general pasteboard's text last");

    quorvane::RenderRequest render;
    std::string renderSelection;
    std::string keys;
    auto* ren = cli.add_subcommand("render", "draw a page of a document's layout view to PNG");
    ren->add_option("document", render.doc, "the document file")->required();
    ren->add_option("-o,--output", render.output, "the PNG file to write")->required();
    ren->add_option("--page", render.page, "page number, from 1")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    ren->add_option("--zoom", render.zoom, "zoom, 1 = 100%")
        ->capture_default_str()
        ->check(CLI::Range(0.01, 64.0));
    ren->add_flag("--palette", render.palette, "show the palette first");
    ren->add_option("--select", renderSelection,
                    "UIDs of the page items to select, comma-separated");
    // The option itself is kept so that its count can tell an empty --keys from one that was not
    // given.
    auto* keysOption = ren->add_option("--keys", keys, "characters typed into the layout view");
    ren->add_flag("--trace", render.trace, "print what the draw handlers drew");
    ren->add_option("--save-copy", render.saveCopy, "save a copy of the document there");

    quorvane::MergeRequest merge;
    auto* mrg = cli.add_subcommand("merge", "merge a template with a data file into one PDF");
    mrg->add_option("template", merge.doc, "the template document")->required();
    mrg->add_option("--data", merge.data, "the data file")->required();
    mrg->add_option("--sheet", merge.sheet, "sheet of the data file");
    mrg->add_option("--range", merge.range, "records A-B (default: all)");
    mrg->add_option("--per-copy", merge.perCopy, "records per document copy")
        ->check(CLI::PositiveNumber);
    mrg->add_flag("--cut-and-stack", merge.cutAndStack, "number copies for cut and stack");
    mrg->add_flag("--var-data-only", merge.varDataOnly, "print only the variable data");
    mrg->add_flag("--keep-empty-lines", merge.keepEmptyLines, "keep lines left empty by a fill");
    auto* preset = mrg->add_option("--preset", merge.preset, "the PDF export preset");
    // This also rules out --background together with --document: a background needs a preset, and
    // a preset excludes --document.
    mrg->add_option("--background", merge.background, "column of each record's background PDF")
        ->needs(preset);
    auto* asDocument =
        mrg->add_flag("--document", merge.document, "a new layout document instead of a PDF");
    asDocument->excludes(preset);
    // The check matters later: mergeDriver compares the word with "stop" only, so any other word
    // would count as continue.
    mrg->add_option("--on-overset", merge.onOverset, "stop or continue at an overset text")
        ->check(CLI::IsMember({"stop", "continue"}));
    mrg->add_option("--on-missing-image", merge.onMissingImage,
                    "stop or continue at a missing image")
        ->check(CLI::IsMember({"stop", "continue"}));
    mrg->add_flag("--yes", merge.yes, "answer yes to the run's questions before it starts");
    mrg->add_flag("--open", merge.open, "open the PDF when it is written");
    mrg->add_flag("--verbose", merge.verbose, "the system log on standard error");

    try {
        cli.parse(argc, argv);
        // The rule that one of the two must be present is checked inside the try block, so it is
        // reported and given an exit code like any other usage error.
        if (*mrg && !merge.preset && !merge.document) {
            throw CLI::RequiredError("--preset or --document");
        }
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help and --version, and exit returns 0 for those. Every other
        // parse error becomes the one usage code, whatever number CLI11 gives it.
        const int code = cli.exit(e); // prints help, the version or the error
        return code == 0 ? quorvane::kExitOK : quorvane::kExitUsage;
    }

    loadPresets(base);
    // The palette's driver answers from the start, the plug-ins' start-up included.
    std::shared_ptr<plat::ScriptFileDriver> driver;
    // Declared before the plug-in manager and so destroyed after it: the driver stays in force
    // through plug-in shutdown and unloading. It stays empty for verbs that need no driver.
    std::optional<plat::ScopedDriver> driverScope;
    if (*pal) {
        if (!mode.empty()) {
            palette.mode = mode;
        }
        // Splits at commas: "12,15" gives "12" and "15". "12,,15" gives an empty piece in the
        // middle, which selectItems rejects, while a comma at the very end adds nothing.
        for (std::size_t start = 0; start < selection.size();) {
            // Without a further comma find returns npos, and min turns that into the end of the
            // string.
            const std::size_t end = std::min(selection.find(',', start), selection.size());
            palette.select.push_back(selection.substr(start, end - start));
            start = end + 1;
        }
        driver = quorvane::paletteDriver(palette, std::cerr);
        // The reason has already been printed by paletteDriver.
        if (!driver) {
            return quorvane::kExitFailure;
        }
        driverScope.emplace(driver);
    }
    std::shared_ptr<plat::PolicyDriver> policy;
    if (*mrg) {
        plat::setSystemLogTarget(merge.verbose ? plat::SystemLogTarget::kStandardError
                                               : plat::SystemLogTarget::kSyslog);
        policy = quorvane::mergeDriver(merge, std::cerr);
        driverScope.emplace(policy);
    }
    host::Application& app = host::GetApplication();
    host::PlugInManager plugInManager(app.plugInList(), app.serviceRegistry(), app.actionManager());
    app.setPlugInManager(&plugInManager);
    // No plug-ins folder: a host without plug-ins.
    std::error_code ec;
    // With the error code, a missing or unreadable folder counts as no folder instead of throwing.
    if (fs::is_directory(plugIns, ec)) {
        // Load messages go to standard error and the run goes on. They do not change the exit code
        // by themselves.
        for (const std::string& message : plugInManager.LoadBundlesIn(plugIns)) {
            std::cerr << "quorvane: " << message << "\n";
        }
    }
    // Services start only after every bundle in the folder has been loaded.
    for (const std::string& message : plugInManager.StartupServices()) {
        std::cerr << "quorvane: " << message << "\n";
    }

    int code = quorvane::kExitOK;
    // A subcommand converts to true when it was the one parsed.
    if (*open || *dump) {
        code = quorvane::dumpDocument(doc, std::cout, std::cerr);
    } else if (*exp) {
        // The request keeps its initial range when none was given, which stands for all pages.
        if (!range.empty()) {
            request.range = range;
        }
        code = quorvane::exportDocument(request, std::cerr);
    } else if (*pal) {
        code = quorvane::runPalette(palette, *driver, std::cout, std::cerr);
    } else if (*ren) {
        // The same comma splitting as for the palette's selection.
        for (std::size_t start = 0; start < renderSelection.size();) {
            const std::size_t end =
                std::min(renderSelection.find(',', start), renderSelection.size());
            render.select.push_back(renderSelection.substr(start, end - start));
            start = end + 1;
        }
        if (keysOption->count() > 0) {
            render.keys = keys;
        }
        code = quorvane::runRender(render, std::cout, std::cerr);
    } else if (*mrg) {
        // The policy is never null here, because the same verb test created it above.
        code = quorvane::runMerge(merge, *policy, std::cerr);
    }
    // Services are shut down while their bundles are still loaded, since stopping them can run
    // code from those bundles. Unloading comes last.
    for (const std::string& message : plugInManager.ShutdownServices()) {
        std::cerr << "quorvane: " << message << "\n";
    }
    plugInManager.UnloadAll();
    std::cout.flush();
    return code;
}
