/*
 * Makes opening a file or a window available as a command, so that it can be created by class ID
 * and run like the others. The caller fills in the file data or the item list first, and Do passes
 * these to the application. Because IsUndoable answers false, ProcessCommand neither captures the
 * database nor marks it modified.
 */
#include "commands/commandFactories.h"
#include "host/Application.h"
#include "host/IDataBase.h"

#include <algorithm>

// Commands that open documents and windows. They change no document and make no undo step.
namespace host::detail {

namespace {

class OpenFileCmd : public Command {
public:
    OpenFileCmd() : Command(kCmd::kOpenFile, PMString(u"Open")) {}
    OpenFileCmdData* openFileData() override { return &data_; }
    bool IsUndoable() const override { return false; }

protected:
    ErrorCode Do() override {
        UIDRef doc;
        const ErrorCode err = GetApplication().documentCommands().Open(
            doc, data_.file, data_.uiFlags, data_.openFlags, 0, data_.withWindow, 1);
        // The error from Open is passed on unchanged, and no made item is set.
        if (err != kSuccess) {
            return err;
        }
        setMade(UIDList(doc));
        return kSuccess;
    }

private:
    OpenFileCmdData data_;
};

// Asks for a further window even if the document already has one, where OpenFileCmd brings the
// existing one to the front.
class OpenLayoutWindowCmd : public Command {
public:
    OpenLayoutWindowCmd() : Command(kCmd::kOpenLayoutWindow, PMString(u"New window")) {}
    bool IsUndoable() const override { return false; }

protected:
    ErrorCode Do() override {
        const UIDList& items = GetItemList();
        if (items.empty()) {
            return kInvalidItem;
        }
        IDataBase* db = items.GetDataBase();
        // The first item must be the document's root object; later items are not looked at.
        if (db == nullptr || items[0] != db->GetRootUID()) {
            return kInvalidItem;
        }
        return GetApplication().openWindow(items.GetRef(0)) == nullptr ? kInvalidItem : kSuccess;
    }
};

} // namespace

std::unique_ptr<Command> makeDocumentCommand(ClassID classID) {
    switch (classID) {
    case kCmd::kOpenFile:
        return std::make_unique<OpenFileCmd>();
    case kCmd::kOpenLayoutWindow:
        return std::make_unique<OpenLayoutWindowCmd>();
    default:
        return nullptr;
    }
}

} // namespace host::detail
