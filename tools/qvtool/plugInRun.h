#pragma once

#include "host/PlugInManager.h"

#include <filesystem>
#include <memory>
#include <string>

namespace plat {
class Bundle;
}

// The folder of the running program: the build's bin/, beside plugins/ and resources/.
std::filesystem::path programDir();

// The verbs that run a merge work in the data file's folder, so relative image names are found;
// a VerbError when it cannot be entered.
void workInFolderOf(const std::string& dataPath);

// The host's PDF presets from the build's resources; a VerbError when they cannot be read.
void loadHostPDFPresets();

// A verb's plug-ins, with the merge pasteboard, the page range and the system's bundle given
// back as they were however the verb ends.
class PlugInRunScope {
public:
    PlugInRunScope();
    ~PlugInRunScope();
    PlugInRunScope(const PlugInRunScope&) = delete;
    PlugInRunScope& operator=(const PlugInRunScope&) = delete;

    // Quorvane.bundle from the plug-ins folder, the export hook; a VerbError when it does not load.
    void loadModelPlugIn(const std::filesystem::path& plugIns);

private:
    host::PlugInManager manager_;
    std::shared_ptr<plat::Bundle> bundle_;
};
