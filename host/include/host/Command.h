#pragma once

#include "host/CommandData.h"
#include "host/PMString.h"
#include "host/UIDList.h"

#include <memory>

namespace host {

class Command;

namespace CmdUtils {
ErrorCode ProcessCommand(Command* cmd);
} // namespace CmdUtils

// A host command: an item list in, typed data, and after processing its result in the item
// list (or the result list). Commands may be processed again with new items.
class Command {
public:
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    ClassID GetClassID() const { return classID_; }
    const PMString& GetName() const { return name_; }
    void SetName(PMString name) { name_ = std::move(name); }

    UIDList& GetItemList() { return items_; }
    const UIDList& GetItemList() const { return items_; }
    void SetItemList(UIDList items) { items_ = std::move(items); }
    const UIDList& GetResultList() const { return results_; }

    // Data blocks; null when the command has no such block.
    virtual TargetDocData* targetDocData() { return nullptr; }
    virtual CopyCmdData* copyData() { return nullptr; }
    virtual BoolCmdData* boolData() { return nullptr; }
    virtual GeometryCmdData* geometryData() { return nullptr; }
    virtual INewPageItemCmdData* newPageItemData() { return nullptr; }
    virtual NewSpreadCmdData* newSpreadData() { return nullptr; }
    virtual SpreadRefCmdData* spreadRefData() { return nullptr; }
    virtual NewLayerCmdData* newLayerData() { return nullptr; }
    virtual ActiveLayerCmdData* activeLayerData() { return nullptr; }
    virtual OpenFileCmdData* openFileData() { return nullptr; }
    virtual GraphicAttrCmdData* graphicAttrData() { return nullptr; }
    virtual ObjectStyleCmdData* objectStyleData() { return nullptr; }
    virtual ImportCmdData* importData() { return nullptr; }
    virtual PlaceCmdData* placeData() { return nullptr; }
    virtual PlaceInFrameCmdData* placeInFrameData() { return nullptr; }
    virtual FitCmdData* fitData() { return nullptr; }
    virtual IPDFExportPrefs* pdfExportPrefs() { return nullptr; }
    virtual OutputFileCmdData* outputFileData() { return nullptr; }
    virtual PDFOutputPages* outputPagesData() { return nullptr; }
    virtual TextFrameCmdData* textFrameData() { return nullptr; }
    virtual StyleCmdData* styleData() { return nullptr; }
    virtual LanguageCmdData* languageData() { return nullptr; }
    virtual SnippetPrepCmdData* snippetPrepData() { return nullptr; }

    // Commands that open documents or windows change no document and make no undo step.
    virtual bool IsUndoable() const { return true; }
    // The database the command changes, for the history and undo.
    virtual IDataBase* GetTargetDataBase() { return items_.GetDataBase(); }

protected:
    Command(ClassID classID, PMString name) : classID_(classID), name_(std::move(name)) {}
    // Does the work; called only through CmdUtils::ProcessCommand.
    virtual ErrorCode Do() = 0;
    UIDList& results() { return results_; }
    // What a command made: the item list and the result list both name it.
    void setMade(UIDList made) {
        results_ = made;
        items_ = std::move(made);
    }

private:
    friend ErrorCode CmdUtils::ProcessCommand(Command* cmd);

    ClassID classID_;
    PMString name_;
    UIDList items_;
    UIDList results_;
};

// A new command of the class; null for unknown classes and those a fault switch withholds.
std::unique_ptr<Command> createCommand(ClassID classID);

} // namespace host
