#include "document/styles.h"

#include "document/MyDoc.h"
#include "document/detail/documentRefs.h"
#include "foundation/hostConversions.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IStyle.h"
#include "host/IWorkspace.h"

#include <optional>

namespace qv {

using host::StyleKind;
using host::UID;

namespace {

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

UID stockSwatch(host::IDataBase* db, int32_t stock) {
    const host::IWorkspace* ws = workspaceOf(db);
    return ws == nullptr ? host::kInvalidUID : ws->GetStockSwatch(stock);
}

} // namespace

UID getStyle(host::IDataBase* db, uint32_t manager, const Text& name) {
    const std::optional<StyleKind> kind = kindOfManager(manager);
    const host::IWorkspace* ws = workspaceOf(db);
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

bool isNoneColor(host::IDataBase* db, UID swatch) {
    const UID none = stockSwatch(db, 0);
    return none != host::kInvalidUID && swatch == none;
}

bool isBlackColor(host::IDataBase* db, UID swatch) {
    const UID black = stockSwatch(db, 2);
    return black != host::kInvalidUID && swatch == black;
}

UID MyDoc::getParaStyle(const Text& name) const {
    return qv::getParaStyle(db(), name);
}

UID MyDoc::getCharStyle(const Text& name) const {
    return qv::getCharStyle(db(), name);
}

UID MyDoc::stockColorUID(int which) const {
    return stockSwatch(db(), which);
}

} // namespace qv
