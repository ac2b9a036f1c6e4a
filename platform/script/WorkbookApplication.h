#pragma once

#include "platform/core/fileSystem.h"
#include "platform/script/InProcessApplication.h"
#include "platform/script/WorkbookLimits.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace plat {

class Workbook;
class Workspace;

// The built-in spreadsheet application "Workbooks": it opens xlsx and xlsm workbooks and
// answers scripts about them by file name (sheet names, displayed texts of a range, picture
// cells), showing cells as the process locale has them. A workbook is read on the first
// question after it was opened, and again after it changed on disk. Safe from any thread.
class WorkbookApplication : public InProcessApplication {
public:
    static constexpr const char* kBundleIdentifier = "com.tessivar.workbooks";
    static constexpr const char* kName = "Workbooks";

    explicit WorkbookApplication(const WorkbookLimits& limits = {});
    ~WorkbookApplication() override;

    // Registers a new application with the workspace (replacing an earlier one) and returns it.
    static std::shared_ptr<WorkbookApplication> install(Workspace& workspace,
                                                        const WorkbookLimits& limits = {});

    bool openFile(const std::string& path) override;
    ScriptResult answer(const ScriptRequest& request) override;

private:
    struct Open {
        std::string path;
        FileTime modified;
        std::uint64_t size = 0;
        std::unique_ptr<Workbook> book;
    };

    mutable std::mutex mutex_;
    WorkbookLimits limits_;
    std::map<std::string, Open> open_; // by file name
};

} // namespace plat
