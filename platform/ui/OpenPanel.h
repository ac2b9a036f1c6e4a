#pragma once

#include "platform/ui/SavePanel.h"

#include <string>
#include <vector>

namespace plat {

// The file-choosing panel: files and/or folders, one or several. The driver answers.
class OpenPanel : public SavePanel {
public:
    std::string kindName() const override { return "openPanel"; }

    bool canChooseFiles() const { return chooseFiles_; }
    void setCanChooseFiles(bool can) { chooseFiles_ = can; }
    bool canChooseDirectories() const { return chooseDirectories_; }
    void setCanChooseDirectories(bool can) { chooseDirectories_ = can; }
    bool allowsMultipleSelection() const { return multiple_; }
    void setAllowsMultipleSelection(bool allows) { multiple_ = allows; }
    bool isAccessoryViewDisclosed() const { return disclosed_; }
    void setAccessoryViewDisclosed(bool disclosed) { disclosed_ = disclosed; }

    // kOK with the chosen paths in paths() (the first also in path()), or kCancel. A driver
    // that gives several paths where one is allowed gets the first only.
    long runModal() override;
    const std::vector<std::string>& paths() const { return paths_; }

private:
    bool chooseFiles_ = true;
    bool chooseDirectories_ = false;
    bool multiple_ = false;
    bool disclosed_ = false;
    std::vector<std::string> paths_;
};

} // namespace plat
