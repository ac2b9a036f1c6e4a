// quorvane merge: one merge run of a template into a PDF or a new document, the way a person runs
// it: the template in a window, the data source set through the UI plug-in's script provider, the
// palette's run button clicked, and the run's questions and settings answered by the command
// line's policy. The host reaches the plug-in only as a host does.
#include "appVerbs.h"

#include "host/Application.h"
#include "host/DocFileHandler.h"
#include "host/DocumentCommands.h"
#include "host/IDataBase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/PolicyDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <system_error>
#include <vector>

namespace quorvane {

namespace {

namespace fs = std::filesystem;

// The palette's run button, in whichever window shows it.
plat::Control* runButton() {
    // Takes the first match in the order of the window list. Null means no window holds such a
    // control, and runMerge then reports that the palette is not shown.
    for (const auto& window : plat::Application::shared().windows()) {
        if (window->contentView() == nullptr) {
            continue;
        }
        // The cast gives null both when no view has the identifier and when the view is not a
        // control, and the search then moves on to the next window.
        if (auto* control =
                dynamic_cast<plat::Control*>(window->contentView()->viewWithIdentifier("run"))) {
            return control;
        }
    }
    return nullptr;
}

// A snapshot taken before and after the run. Existence alone would not do, since a PDF from an
// earlier run may already lie at the output path.
struct FileState {
    bool exists = false;
    fs::file_time_type written{};
    bool operator==(const FileState&) const = default;
};

// A missing file keeps the default time, so two snapshots of a missing file are equal. Errors do
// not throw.
FileState stateOf(const fs::path& path) {
    std::error_code ec;
    FileState state;
    state.exists = fs::is_regular_file(path, ec);
    if (state.exists) {
        state.written = fs::last_write_time(path, ec);
    }
    return state;
}

// The documents opened since `before` that are still open, in opening order.
std::vector<host::IDataBase*> openedSince(const std::vector<host::IDataBase*>& before) {
    std::vector<host::IDataBase*> opened;
    // Documents are told apart by database pointer, and the order of the application's list is
    // kept.
    for (host::IDataBase* db : host::GetApplication().documents()) {
        if (std::find(before.begin(), before.end(), db) == before.end()) {
            opened.push_back(db);
        }
    }
    return opened;
}

// The document route leaves its results open and unsaved; the command saves them. A result
// the route closed (failed preparation, Cancel, exception) was half-built and stays unsaved.
int saveDocumentResults(const std::vector<host::IDataBase*>& before, plat::PolicyDriver& driver,
                        const MergeRequest& request, std::ostream& out, std::ostream& err) {
    const std::vector<host::IDataBase*> results = openedSince(before);
    if (results.empty()) {
        err << "quorvane: no output was written\n";
        return kExitFailure;
    }
    host::Application& app = host::GetApplication();
    bool saved = true;
    for (host::IDataBase* db : results) {
        const host::UIDRef ref(db, db->GetRootUID());
        host::DocFileHandler* files = app.docFileHandler(ref);
        // Cleared for each document, so that an error left by earlier work or by the previous
        // document is not blamed on this one.
        host::ClearGlobalErrorCode();
        if (files != nullptr && files->CanSave(ref)) {
            files->Save(ref, host::K2::kSuppressUI);
        }
        const std::string path = db->GetSysFile().path();
        // CanSave is asked again because a refusal above means Save never ran and the global error
        // code is still clear. Without this second question the unsaved document would pass as
        // saved.
        if (files == nullptr || !files->CanSave(ref) ||
            host::GetGlobalErrorCode() != host::kSuccess) {
            err << "quorvane: the output cannot be saved"
                << (path.empty() ? std::string() : " to " + path) << "\n";
            saved = false;
            // One failure does not stop the others from being saved, but it decides the exit code
            // at the end.
            continue;
        }
        out << path << "\n";
        if (request.verbose) {
            err << "quorvane: wrote " << path << "\n";
        }
    }
    // A failed save outranks a stopped run, so the stopped code promises that every result was
    // saved.
    if (!saved) {
        return kExitFailure;
    }
    if (driver.stoppedAtReport()) {
        err << "quorvane: stopped; the output holds the copies made so far\n";
        return kExitStopped;
    }
    return kExitOK;
}

} // namespace

// Turns the command line into the answers the driver gives during the run. Options that were not
// given stay unset in the policy, so the driver can tell them from a definite answer.
std::shared_ptr<plat::PolicyDriver> mergeDriver(const MergeRequest& request, std::ostream& err) {
    plat::PolicyDriver::Policy policy;
    policy.yes = request.yes;
    policy.range = request.range;
    // Only a given flag is written. Without it the policy keeps its own initial value instead of
    // being told false.
    if (request.cutAndStack) {
        policy.cutAndStack = true;
    }
    policy.perCopy = request.perCopy;
    policy.document = request.document;
    policy.preset = request.preset;
    policy.background = request.background;
    if (request.varDataOnly) {
        policy.varDataOnly = true;
    }
    if (request.keepEmptyLines) {
        policy.keepEmptyLines = true;
    }
    policy.openPDF = request.open;
    // "stop" becomes true and "continue" becomes false; without the option the policy's initial
    // value stands.
    if (request.onOverset) {
        policy.stopOnOverset = *request.onOverset == "stop";
    }
    if (request.onMissingImage) {
        policy.stopOnMissingImage = *request.onMissingImage == "stop";
    }
    // The last argument tells the driver whether standard error is a terminal.
    return std::make_shared<plat::PolicyDriver>(std::move(policy), err,
                                                ::isatty(STDERR_FILENO) == 1);
}

// The driver passed in must already be the active one, as main arranges, because the click below
// raises the questions it answers. Afterwards its refusals and its stop flag help to decide the
// exit code.
int runMerge(const MergeRequest& request, plat::PolicyDriver& driver, std::ostream& err) {
    if (!uiPlugInLoaded()) {
        err << "quorvane: no UI plug-in is loaded (QuorvaneUI.bundle in the plug-ins folder)\n";
        return kExitFailure;
    }
    std::error_code ec;
    // Both paths are made absolute before the working folder changes below; a relative path would
    // point elsewhere afterwards.
    const fs::path templatePath = fs::absolute(request.doc, ec).lexically_normal();
    const fs::path dataPath = fs::absolute(request.data, ec).lexically_normal();
    if (!fs::is_regular_file(templatePath, ec)) {
        err << "quorvane: no such template: " << request.doc.string() << "\n";
        return kExitFailure;
    }
    if (!fs::is_regular_file(dataPath, ec)) {
        err << "quorvane: no such data file: " << request.data.string() << "\n";
        return kExitFailure;
    }
    // Where the PDF is expected: /work/card.qd gives /work/Quorvane/card.pdf. The command does not
    // choose this place, it only watches it.
    const fs::path output =
        templatePath.parent_path() / "Quorvane" / (templatePath.stem().string() + ".pdf");
    // Must be taken before the click, or an old PDF could not be told from a new one.
    const FileState before = stateOf(output);
    // Relative paths in the data (images, backgrounds) are the data file's.
    fs::current_path(dataPath.parent_path(), ec);
    if (ec) {
        err << "quorvane: cannot work in " << dataPath.parent_path().string() << ": "
            << ec.message() << "\n";
        return kExitFailure;
    }

    host::Application& app = host::GetApplication();
    host::UIDRef doc;
    const host::ErrorCode opened = app.documentCommands().Open(
        doc, host::IDFile(templatePath.string()), host::K2::kSuppressUI, 0, 0, true);
    // Success without a database is treated as a failure too, since the steps that follow need an
    // open document.
    if (opened != host::kSuccess || doc.GetDataBase() == nullptr) {
        err << "quorvane: " << request.doc.string() << ": cannot be opened (error " << opened
            << ")\n";
        return kExitFailure;
    }
    // Listed after the template was opened, so the template itself is not counted among the
    // results of the document route.
    const std::vector<host::IDataBase*> openBefore = app.documents();
    std::vector<std::string> args{dataPath.string()};
    if (request.sheet) {
        args.push_back(*request.sheet);
    }
    std::string reply;
    if (!callScriptProviders("setDataSource", args, reply)) {
        err << "quorvane: setDataSource: " << reply << "\n";
        return kExitFailure;
    }
    // Remembered so that the palette can be put back as it was found.
    const bool wasShown = paletteShown();
    if (!wasShown) {
        showOrHidePalette();
    }
    // The palette's poll loads the table.
    runClock(0.5);
    // The palette is checked again because the menu action may not have brought it up.
    plat::Control* run = paletteShown() ? runButton() : nullptr;
    if (run == nullptr) {
        err << "quorvane: the palette is not shown\n";
        return kExitFailure;
    }
    // The outcome is read as soon as the click returns; the clock is not run again in between.
    run->performClick();
    // The action is a toggle, so it is used only if this command opened the palette and it is
    // still open. Otherwise it would show a palette that had closed itself.
    if (!wasShown && paletteShown()) {
        showOrHidePalette();
    }

    // Any refusal makes the run fail on both routes, even if a file was written.
    for (const std::string& why : driver.refusals()) {
        err << "quorvane: " << why << "\n";
    }
    if (request.document) {
        if (!driver.refusals().empty()) {
            return kExitFailure;
        }
        // The saved paths are the command's result, on standard output.
        return saveDocumentResults(openBefore, driver, request, std::cout, err);
    }
    // The file counts as written only if it exists and differs from the first snapshot. A PDF
    // already there with the same write time as before the run is not taken for a result.
    const FileState after = stateOf(output);
    const bool written = after.exists && after != before;
    if (!driver.refusals().empty() || !written) {
        // With refusals the cause is already printed, so the general message would add nothing.
        if (driver.refusals().empty()) {
            err << "quorvane: no output was written\n";
        }
        return kExitFailure;
    }
    // Reached only when the file was written, so the message about copies made so far refers to a
    // real file.
    if (driver.stoppedAtReport()) {
        err << "quorvane: stopped; the output holds the copies made so far: " << output.string()
            << "\n";
        return kExitStopped;
    }
    if (request.verbose) {
        err << "quorvane: wrote " << output.string() << "\n";
    }
    return kExitOK;
}

} // namespace quorvane
