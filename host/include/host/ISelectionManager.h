#pragma once

#include "host/IPMUnknown.h"
#include "host/UIDList.h"

#include <memory>
#include <optional>
#include <vector>

namespace host {

class SelectionBosses;

// The selection of one layout window: either page items in selection order, or a text focus
// (a story and a range; start = end for a caret). Holding one clears the other.
class ISelectionManager {
public:
    explicit ISelectionManager(const UIDRef& doc);
    // Shuts the concrete selection's extensions down.
    ~ISelectionManager();
    ISelectionManager(const ISelectionManager&) = delete;
    ISelectionManager& operator=(const ISelectionManager&) = delete;

    const UIDRef& document() const { return doc_; }

    // Layout selection suite.
    void DeselectAll();
    // Selects the items after what is selected already. kNotAllowed (nothing changes) when the
    // list names another document or an object that is no page item. The options are kept for
    // the caller to read back; option 2 also shows the first item's spread in the window.
    ErrorCode Select(const UIDList& items, int32_t option1, int32_t option2);
    const UIDList& layoutSelection() const { return items_; }
    int32_t lastOption1() const { return option1_; }
    int32_t lastOption2() const { return option2_; }

    // Text selection suite: a range of a story of this document, clamped to the story.
    ErrorCode SelectText(const UIDRef& story, int32_t start, int32_t end);
    bool hasTextFocus() const { return focusStory_.GetDataBase() != nullptr; }
    const UIDRef& focusStory() const { return focusStory_; }
    int32_t focusStart() const { return focusStart_; }
    int32_t focusEnd() const { return focusEnd_; }

    // The integrator selection: the plug-ins' abstract suites by IID (a counted reference; null
    // when none answers). Its bosses are made at the first query, with the add-ins of the
    // plug-ins loaded then; the concrete selection's extensions get Startup then, Shutdown when
    // this selection goes and SelectionChanged at every change.
    IPMUnknown* QueryInterface(PMIID iid) const;
    // The concrete selection bosses: this selection's, then the added ones. Not counted.
    std::vector<IPMUnknown*> concreteSelections() const;
    // One more concrete selection on the same document, integrated after this one's; the
    // returned selection is set up by the test like a window's.
    ISelectionManager& addConcreteSelectionForTesting();

    // Scrap suite: Cut moves the selected page items into the application's scrap database;
    // Paste copies the scrap onto the active context's spread and active layer at the same
    // spread coordinates and selects the copies.
    bool CanCut() const;
    ErrorCode Cut();
    bool CanPaste() const;
    ErrorCode Paste();

private:
    SelectionBosses& bosses() const;
    void changed();

    UIDRef doc_;
    UIDList items_;
    int32_t option1_ = 0;
    int32_t option2_ = 0;
    UIDRef focusStory_;
    int32_t focusStart_ = 0;
    int32_t focusEnd_ = 0;
    mutable std::unique_ptr<SelectionBosses> bosses_;
    std::vector<std::unique_ptr<ISelectionManager>> added_;
};

// The selection of the front window; null without a window.
ISelectionManager* activeSelection();

// Where the user works: the front layout view's document, the spread it shows and the
// document's active layer.
struct IActiveContext {
    UIDRef document;
    UID spread = kInvalidUID;
    UID layer = kInvalidUID;
};
// Nothing without a window.
std::optional<IActiveContext> activeContext();

} // namespace host
