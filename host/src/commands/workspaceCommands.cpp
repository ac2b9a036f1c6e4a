#include "commands/commandFactories.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ILanguage.h"
#include "host/ILanguageList.h"
#include "host/IStyle.h"
#include "host/IWorkspace.h"

// Commands on a document's workspace: new paragraph styles and languages, and the preparation
// that precedes a snippet import.
namespace host::detail {

namespace {

// The one item of the list as an object of type T in a document's database, or null.
template <typename T>
T* onlyItem(const UIDList& items) {
    IDataBase* db = items.GetDataBase();
    if (db == nullptr || !db->IsValid() || db->document() == nullptr || items.size() != 1) {
        return nullptr;
    }
    return db->instantiate<T>(items[0]);
}

// Item list: the workspace. Result: the new style, first in the item list.
class CreateParaStyleCmd : public Command {
public:
    CreateParaStyleCmd() : Command(kCmd::kCreateParaStyle, PMString(u"New paragraph style")) {}
    StyleCmdData* styleData() override { return &data_; }

protected:
    ErrorCode Do() override {
        auto* ws = onlyItem<IWorkspace>(GetItemList());
        if (ws == nullptr) {
            return kInvalidItem;
        }
        IDataBase* db = ws->GetDataBase();
        const std::u16string& name = data_.name.text();
        // Two styles of one name would make every lookup by name ambiguous.
        if (name.empty() || ws->FindStyleByName(StyleKind::kParagraph, name) != kInvalidUID) {
            return kNotAllowed;
        }
        if (data_.basedOn != kInvalidUID) {
            const auto* base = db->instantiate<IStyle>(data_.basedOn);
            if (base == nullptr || base->kind() != StyleKind::kParagraph) {
                return kInvalidItem;
            }
        }
        auto* style = db->create<IStyle>(StyleKind::kParagraph);
        if (style == nullptr) {
            return kFailure;
        }
        style->SetName(data_.name);
        style->SetBasedOn(data_.basedOn);
        ws->styles(StyleKind::kParagraph).push_back(style->GetUID());
        setMade(UIDList(style->GetRef()));
        return kSuccess;
    }

private:
    StyleCmdData data_;
};

// Item list: the document's language list. Copies the language of the data (an object of
// another database, the application's) into the document; one already there of that name
// stays the only one.
class AddLanguageCmd : public Command {
public:
    AddLanguageCmd() : Command(kCmd::kAddLanguage, PMString(u"Add language")) {}
    LanguageCmdData* languageData() override { return &data_; }

protected:
    ErrorCode Do() override {
        auto* list = onlyItem<ILanguageList>(GetItemList());
        IDataBase* from = data_.language.GetDataBase();
        const auto* language = from == nullptr || !from->IsValid()
                                   ? nullptr
                                   : from->instantiate<ILanguage>(data_.language.GetUID());
        if (list == nullptr || language == nullptr) {
            return kInvalidItem;
        }
        IDataBase* db = list->GetDataBase();
        if (const UID found = list->FindLanguage(language->GetName().text())) {
            setMade(UIDList(UIDRef(db, found)));
            return kSuccess;
        }
        auto* copy = db->create<ILanguage>();
        if (copy == nullptr) {
            return kFailure;
        }
        copy->SetName(language->GetName());
        list->languages().push_back(copy->GetUID());
        setMade(UIDList(copy->GetRef()));
        return kSuccess;
    }

private:
    LanguageCmdData data_;
};

// Changes nothing in this host; kept so that imports run the steps the SDK asks for.
class PrepareSnippetCmd : public Command {
public:
    PrepareSnippetCmd() : Command(kCmd::kPrepareSnippet, PMString(u"Prepare snippet")) {}
    SnippetPrepCmdData* snippetPrepData() override { return &data_; }
    bool IsUndoable() const override { return false; }

protected:
    ErrorCode Do() override { return kSuccess; }

private:
    SnippetPrepCmdData data_;
};

} // namespace

std::unique_ptr<Command> makeWorkspaceCommand(ClassID classID) {
    switch (classID) {
    case kCmd::kCreateParaStyle:
        return std::make_unique<CreateParaStyleCmd>();
    case kCmd::kAddLanguage:
        return std::make_unique<AddLanguageCmd>();
    case kCmd::kPrepareSnippet:
        return std::make_unique<PrepareSnippetCmd>();
    default:
        return nullptr;
    }
}

} // namespace host::detail
