/*
 * Prepares the process for a plug-in run and clears up after it. The current folder, the host
 * application and gBundle are shared by the whole process, so PlugInRunScope has to outlive the
 * work done with its plug-ins.
 */
#include "plugInRun.h"

#include "Verb.h"

#include "foundation/strings.h"
#include "host/Application.h"
#include "merge/mergePasteboard.h"
#include "platform/core/Bundle.h"
#include "platform/core/Pasteboard.h"

#include <system_error>

namespace fs = std::filesystem;

fs::path programDir() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

void workInFolderOf(const std::string& dataPath) {
    std::error_code ec;
    // A bare name such as "data.csv" has an empty parent path, which cannot be entered, so callers
    // pass an absolute path. Other relative paths must be resolved before this call.
    fs::current_path(fs::path(dataPath).parent_path(), ec);
    if (ec) {
        throw VerbError{"cannot work in the folder of " + dataPath + ": " + ec.message()};
    }
}

void loadHostPDFPresets() {
    std::string error;
    if (host::GetApplication().loadPDFPresets(
            programDir().parent_path() / "resources" / "host" / "pdfExportPresets.json", error) !=
        host::kSuccess) {
        throw VerbError{"PDF export presets: " + error};
    }
}

PlugInRunScope::PlugInRunScope()
    : manager_(host::GetApplication().plugInList(), host::GetApplication().serviceRegistry(),
               host::GetApplication().actionManager()),
      bundle_(qv::gBundle) {
    host::GetApplication().setPlugInManager(&manager_);
}

PlugInRunScope::~PlugInRunScope() {
    // This also runs when loadModelPlugIn throws. Plug-ins are unloaded while the manager is still
    // registered; the host's pointer is cleared before manager_ itself is destroyed.
    qv::mergePasteboard()->clearContents();
    host::GetApplication().pdfExportSettings().SetPageRangePrefs({});
    manager_.UnloadAll();
    host::GetApplication().setPlugInManager(nullptr);
    qv::gBundle = bundle_;
}

void PlugInRunScope::loadModelPlugIn(const fs::path& plugIns) {
    std::string error;
    if (manager_.LoadBundle(plugIns / "Quorvane.bundle", error) != host::kSuccess) {
        throw VerbError{"cannot load the model plug-in: " + error};
    }
}
