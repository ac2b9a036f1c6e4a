/*
 * Serves the list of used fonts stored in the document's workspace and extends it from the fonts
 * that styles name. The list accessors walk from database to document to workspace on each call,
 * so a gap in that chain yields zero or the invalid UID. A font newly named in a style appears
 * here only after updateUsedFonts() has run.
 */
#include "host/IUsedFontList.h"

#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IFont.h"
#include "host/IStyle.h"
#include "host/IWorkspace.h"

#include <set>
#include <string>
#include <utility>

namespace host {

namespace {

const IWorkspace* workspaceOf(const IDataBase* db) {
    const IDocument* doc = db == nullptr || !db->IsValid() ? nullptr : db->document();
    return doc == nullptr ? nullptr : doc->workspace();
}

} // namespace

int32_t IUsedFontList::GetNumUsedFonts() const {
    const IWorkspace* ws = workspaceOf(db_);
    return ws == nullptr ? 0 : static_cast<int32_t>(ws->usedFonts().size());
}

UID IUsedFontList::GetNthUsedFontUID(int32_t index) const {
    const IWorkspace* ws = workspaceOf(db_);
    if (ws == nullptr || index < 0 || static_cast<size_t>(index) >= ws->usedFonts().size()) {
        return kInvalidUID;
    }
    return ws->usedFonts()[static_cast<size_t>(index)];
}

IFont* IUsedFontList::GetFont(UID font) const {
    // Any font UID of the database resolves, whether or not the used list contains it.
    return db_ == nullptr || !db_->IsValid() ? nullptr : db_->instantiate<IFont>(font);
}

std::unique_ptr<IUsedFontList> QueryUsedFontList(IDocument* doc) {
    if (doc == nullptr || doc->GetDataBase() == nullptr || !doc->GetDataBase()->IsValid()) {
        return nullptr;
    }
    return std::make_unique<IUsedFontList>(doc->GetDataBase());
}

void updateUsedFonts(IDataBase& db) {
    const IDocument* doc = db.IsValid() ? db.document() : nullptr;
    IWorkspace* ws = doc == nullptr ? nullptr : doc->workspace();
    if (ws == nullptr) {
        return;
    }
    // Seeded with the family and style pairs already listed, so running the update again adds no
    // second entry for them.
    std::set<std::pair<std::string, std::string>> listed;
    for (UID u : ws->usedFonts()) {
        if (const auto* font = db.instantiate<IFont>(u)) {
            listed.emplace(font->GetFamily(), font->GetStyle());
        }
    }
    for (UID u : db.allUIDs()) {
        const auto* style = db.instantiate<IStyle>(u);
        // A style without a family of its own adds nothing, even if it sets a font style.
        if (style == nullptr || !style->attributes().fontFamily) {
            continue;
        }
        std::pair<std::string, std::string> key{*style->attributes().fontFamily,
                                                style->attributes().fontStyle.value_or("")};
        // insert() both tests and records the pair, so two styles that name the same font create
        // it once.
        if (!listed.insert(key).second) {
            continue;
        }
        auto* font = db.create<IFont>();
        if (font == nullptr) {
            // Fonts added before a failed create stay in the list.
            return;
        }
        font->SetFamily(key.first);
        font->SetStyle(key.second);
        ws->usedFonts().push_back(font->GetUID());
    }
}

} // namespace host
