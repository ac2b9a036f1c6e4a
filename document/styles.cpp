/*
 * Finds styles, languages and stock swatches of a document by name or index. A lookup goes from
 * the database to its document and on to the workspace, which answers with a UID; a break in that
 * chain ends in kInvalidUID, false or an empty list. createParaStyle and MyDoc::getLanguage go
 * further: when their lookup fails they try to add the entry through a host command. The MyDoc
 * methods run on the document's own database, while performAction stands apart and needs only the
 * active context.
 */
#include "document/styles.h"

#include "document/MyDoc.h"
#include "document/detail/documentRefs.h"
#include "foundation/hostConversions.h"
#include "host/Application.h"
#include "host/Command.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ILanguageList.h"
#include "host/ISelectionManager.h"
#include "host/IStyle.h"
#include "host/IWorkspace.h"

#include <memory>
#include <optional>

namespace qv {

using host::StyleKind;
using host::UID;
using host::UIDRef;

namespace {

// An ID outside these four gives nullopt, which getStyle turns into kInvalidUID, so an unknown
// manager never falls through to some other kind of style.
std::optional<StyleKind> kindOfManager(uint32_t manager) {
    switch (manager) {
    case kParaStyleManagerIID:
        return StyleKind::kParagraph;
    case kCharStyleManagerIID:
        return StyleKind::kCharacter;
    case kTableStyleManagerIID:
        return StyleKind::kTable;
    case kCellStyleManagerIID:
        return StyleKind::kCell;
    default:
        return std::nullopt;
    }
}

const host::IWorkspace* workspaceOf(host::IDataBase* db) {
    const host::IDocument* doc = detail::documentOf(db);
    return doc == nullptr ? nullptr : doc->workspace();
}

// kInvalidUID is also the answer for a database without a workspace, so callers that compare the
// result must rule that value out first.
UID stockSwatch(host::IDataBase* db, int32_t stock) {
    const host::IWorkspace* ws = workspaceOf(db);
    return ws == nullptr ? host::kInvalidUID : ws->GetStockSwatch(stock);
}

} // namespace

UID getStyle(host::IDataBase* db, uint32_t manager, const Text& name) {
    const std::optional<StyleKind> kind = kindOfManager(manager);
    const host::IWorkspace* ws = workspaceOf(db);
    // A nil name ends here too, which lets createParaStyle pass on an absent basedOn and simply
    // get kInvalidUID back.
    if (!kind || ws == nullptr || !name) {
        return host::kInvalidUID;
    }
    return ws->FindStyleByName(*kind, pmString(name).text());
}

UID getParaStyle(host::IDataBase* db, const Text& name) {
    return getStyle(db, kParaStyleManagerIID, name);
}

UID getCharStyle(host::IDataBase* db, const Text& name) {
    return getStyle(db, kCharStyleManagerIID, name);
}

UID getTableStyle(host::IDataBase* db, const Text& name) {
    return getStyle(db, kTableStyleManagerIID, name);
}

UID getCellStyle(host::IDataBase* db, const Text& name) {
    return getStyle(db, kCellStyleManagerIID, name);
}

std::vector<std::string> objectStyles(host::IDocument* doc) {
    std::vector<std::string> names;
    host::IDataBase* db = doc == nullptr ? nullptr : doc->GetDataBase();
    const host::IWorkspace* ws = workspaceOf(db);
    if (ws == nullptr) {
        return names;
    }
    for (UID uid : ws->styles(StyleKind::kObject)) {
        const auto* style = db->instantiate<host::IStyle>(uid);
        if (style != nullptr && !style->isGroup()) {
            names.push_back(stringWithPMString(style->GetName()));
        }
    }
    return names;
}

UID createParaStyle(host::IDocument* doc, const Text& name, const Text& basedOn) {
    host::IDataBase* db = doc == nullptr ? nullptr : doc->GetDataBase();
    // An existing style wins as it is: basedOn is neither compared with it nor applied to it.
    if (const UID existing = getParaStyle(db, name)) {
        return existing;
    }
    const host::IWorkspace* ws = workspaceOf(db);
    if (ws == nullptr || !name) {
        return host::kInvalidUID;
    }
    // Looked up before the command is made, because it is also the answer on the failure paths
    // below.
    const UID based = getParaStyle(db, basedOn);
    const std::unique_ptr<host::Command> cmd = host::createCommand(host::kCmd::kCreateParaStyle);
    host::StyleCmdData* data = cmd == nullptr ? nullptr : cmd->styleData();
    if (data == nullptr) {
        return based;
    }
    // The item list carries the workspace into the command and the new style out of it, so its
    // first item is the result only after ProcessCommand has succeeded.
    cmd->SetItemList(host::UIDList(ws->GetRef()));
    data->Set(pmString(name), based, 1, 0);
    if (host::CmdUtils::ProcessCommand(cmd.get()) != host::kSuccess || cmd->GetItemList().empty()) {
        return based;
    }
    return cmd->GetItemList()[0];
}

bool isNoneColor(host::IDataBase* db, UID swatch) {
    const UID none = stockSwatch(db, 0);
    // Without the first test, a database without a workspace would make an invalid swatch argument
    // match, since both sides would be kInvalidUID.
    return none != host::kInvalidUID && swatch == none;
}

bool isBlackColor(host::IDataBase* db, UID swatch) {
    const UID black = stockSwatch(db, 2);
    // Guarded as in isNoneColor: two invalid UIDs must not count as a match.
    return black != host::kInvalidUID && swatch == black;
}

UID MyDoc::getParaStyle(const Text& name) const {
    return qv::getParaStyle(db(), name);
}

UID MyDoc::getCharStyle(const Text& name) const {
    return qv::getCharStyle(db(), name);
}

void performAction(host::ActionID action) {
    std::optional<host::IActiveContext> context = host::activeContext();
    if (!context) {
        return;
    }
    host::GetApplication().actionManager().PerformAction(&*context, action,
                                                         host::SysPoint{-32767, -32767}, nullptr);
}

// Searches the document's language list first, then the application's; a language found only in
// the latter is added to the document. A language in neither list changes nothing and gives
// kInvalidUID.
UID MyDoc::getLanguage(const Text& name) const {
    host::IDataBase* d = db();
    const host::IWorkspace* ws = workspaceOf(d);
    auto* languages =
        ws == nullptr ? nullptr : d->instantiate<host::ILanguageList>(ws->GetLanguageListUID());
    if (languages == nullptr) {
        return host::kInvalidUID;
    }
    const std::u16string wanted = pmString(name.value_or("Neutral")).text();
    if (const UID found = languages->FindLanguage(wanted)) {
        return found;
    }
    const UIDRef appList = host::GetApplication().appLanguageList();
    const auto* appLanguages =
        appList.GetDataBase() == nullptr
            ? nullptr
            : appList.GetDataBase()->instantiate<host::ILanguageList>(appList.GetUID());
    const UID appLanguage =
        appLanguages == nullptr ? host::kInvalidUID : appLanguages->FindLanguage(wanted);
    if (appLanguage == host::kInvalidUID) {
        return host::kInvalidUID;
    }
    const std::unique_ptr<host::Command> cmd = host::createCommand(host::kCmd::kAddLanguage);
    if (host::LanguageCmdData* data = cmd == nullptr ? nullptr : cmd->languageData()) {
        cmd->SetItemList(host::UIDList(languages->GetRef()));
        data->Set(UIDRef(appList.GetDataBase(), appLanguage));
        // The command's result can be ignored because the lookup after it decides. That lookup is
        // needed in any case: appLanguage is a UID in the application's database and means nothing
        // in the document's.
        static_cast<void>(host::CmdUtils::ProcessCommand(cmd.get()));
    }
    return languages->FindLanguage(wanted);
}

UID MyDoc::stockColorUID(int which) const {
    return stockSwatch(db(), which);
}

} // namespace qv
