/*
 * Holds what is selected in one document, either page items or a text range, and reports the
 * selection and context of the front window. Selecting items clears the text focus and selecting
 * text empties the item list, so the two do not coexist. A successful selection change ends in
 * changed(), which reaches the bosses only once they exist; bosses() builds them on first use.
 */
#include "host/ISelectionManager.h"

#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ITextModel.h"
#include "host/pageItemUtils.h"
#include "model/selectionBosses.h"

#include <algorithm>

namespace host {

ISelectionManager::ISelectionManager(const UIDRef& doc) : doc_(doc) {}

ISelectionManager::~ISelectionManager() {
    // The added selections go first: the integrator lists them.
    added_.clear();
    bosses_.reset();
}

SelectionBosses& ISelectionManager::bosses() const {
    if (!bosses_) {
        bosses_ = std::make_unique<SelectionBosses>(*this);
    }
    return *bosses_;
}

void ISelectionManager::changed() {
    if (bosses_) {
        bosses_->changed();
    }
}

IPMUnknown* ISelectionManager::QueryInterface(PMIID iid) const {
    return bosses().integrator()->QueryInterface(iid);
}

std::vector<IPMUnknown*> ISelectionManager::concreteSelections() const {
    // This manager's own concrete selection comes first, then the added ones in the order they
    // were added.
    std::vector<IPMUnknown*> all{bosses().concrete()};
    for (const auto& added : added_) {
        all.push_back(added->bosses().concrete());
    }
    return all;
}

ISelectionManager& ISelectionManager::addConcreteSelectionForTesting() {
    added_.push_back(std::make_unique<ISelectionManager>(doc_));
    return *added_.back();
}

void ISelectionManager::DeselectAll() {
    items_ = UIDList(doc_.GetDataBase());
    changed();
}

ErrorCode ISelectionManager::Select(const UIDList& items, int32_t option1, int32_t option2) {
    IDataBase* db = doc_.GetDataBase();
    // The list must belong to this very database, since a UID alone does not say which document it
    // is from.
    if (db == nullptr || !db->IsValid() || items.GetDataBase() != db) {
        return kNotAllowed;
    }
    // All items are checked before any state changes, so one unsuitable item leaves the old
    // selection as it was.
    for (UID uid : items.uids()) {
        if (!isPageItem(UIDRef(db, uid))) {
            return kNotAllowed;
        }
    }
    focusStory_ = UIDRef();
    focusStart_ = focusEnd_ = 0;
    if (items_.GetDataBase() != db) {
        items_ = UIDList(db);
    }
    // New items join those already selected, and duplicates are skipped: {3, 5} plus {5, 8} gives
    // {3, 5, 8}.
    for (UID uid : items.uids()) {
        if (items_.Location(uid) < 0) {
            items_.Append(uid);
        }
    }
    option1_ = option1;
    option2_ = option2;
    // The view moves only for an option2 of 2, to the spread of the first item passed in, and only
    // in a window whose selection is this object.
    if (option2 == 2 && !items.empty()) {
        for (const auto& window : GetApplication().windows()) {
            if (&window->selection() == this) {
                window->view().SetShownSpread(spreadForItem(items.GetRef(0)));
            }
        }
    }
    changed();
    return kSuccess;
}

ErrorCode ISelectionManager::SelectText(const UIDRef& story, int32_t start, int32_t end) {
    IDataBase* db = doc_.GetDataBase();
    auto* text = story.GetDataBase() == db && db != nullptr
                     ? db->instantiate<ITextModel>(story.GetUID())
                     : nullptr;
    if (text == nullptr) {
        return kNotAllowed;
    }
    const int32_t length = text->TotalLength();
    // The start is clamped first and then bounds the end, so the range is never reversed: with
    // length 10, start 12 and end 4 both become 10.
    focusStart_ = std::clamp(start, 0, length);
    focusEnd_ = std::clamp(end, focusStart_, length);
    focusStory_ = story;
    items_ = UIDList(db);
    changed();
    return kSuccess;
}

ISelectionManager* activeSelection() {
    const auto& windows = GetApplication().windows();
    return windows.empty() ? nullptr : &windows.front()->selection();
}

std::optional<IActiveContext> activeContext() {
    const auto& windows = GetApplication().windows();
    if (windows.empty()) {
        return std::nullopt;
    }
    const Window& front = *windows.front();
    IActiveContext context;
    context.document = front.document();
    const IDocument* doc = front.document().GetDataBase() == nullptr
                               ? nullptr
                               : front.document().GetDataBase()->document();
    if (doc == nullptr) {
        // The context still exists but carries only the document ref; spread and layer keep their
        // defaults.
        return context;
    }
    const UID shown = front.view().GetShownSpread();
    // A shown spread that the document does not list is replaced by the first spread, or by the
    // invalid UID when there are none.
    const bool known =
        std::find(doc->spreads().begin(), doc->spreads().end(), shown) != doc->spreads().end();
    context.spread = known ? shown : (doc->spreads().empty() ? kInvalidUID : doc->spreads()[0]);
    context.layer = doc->GetActiveLayer();
    return context;
}

} // namespace host
