#pragma once

#include "platform/ui/UiObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class View;

// The file-saving panel. Running it asks the current driver, which answers with a path or
// cancels, as a person would; the answer is recorded in the driver's transcript.
class SavePanel : public UiObject {
public:
    static constexpr long kOK = 1;
    static constexpr long kCancel = 0;

    std::string kindName() const override { return "savePanel"; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    // The confirm button's title; empty leaves the platform's own.
    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string prompt) { prompt_ = std::move(prompt); }
    const std::string& directory() const { return directory_; }
    void setDirectory(std::string path) { directory_ = std::move(path); }
    const std::string& nameFieldStringValue() const { return name_; }
    void setNameFieldStringValue(std::string name) { name_ = std::move(name); }
    // Extensions without the dot; empty allows every file.
    const std::vector<std::string>& allowedFileTypes() const { return types_; }
    void setAllowedFileTypes(std::vector<std::string> types) { types_ = std::move(types); }
    bool canCreateDirectories() const { return canCreateDirectories_; }
    void setCanCreateDirectories(bool can) { canCreateDirectories_ = can; }
    View* accessoryView() const { return accessory_.get(); }
    void setAccessoryView(std::shared_ptr<View> view) { accessory_ = std::move(view); }

    // kOK with the chosen path in path(), or kCancel.
    virtual long runModal();
    // The chosen file; nothing before an OK.
    const std::optional<std::string>& path() const { return chosen_; }

protected:
    void setChosen(std::optional<std::string> path) { chosen_ = std::move(path); }

private:
    std::string title_;
    std::string message_;
    std::string prompt_;
    std::string directory_;
    std::string name_;
    std::vector<std::string> types_;
    bool canCreateDirectories_ = true;
    std::shared_ptr<View> accessory_;
    std::optional<std::string> chosen_;
};

} // namespace plat
