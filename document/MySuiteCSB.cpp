/*
 * Reads the current selection from the concrete selection on the same boss, asking its layout
 * target for items and its text target for the focus. Both queries return 0 even when nothing is
 * selected, so the loop in MySuiteASB goes on to the next suite.
 */
#include "document/MySuiteCSB.h"

#include "document/pageItems.h"
#include "host/IConcreteSelection.h"
#include "host/IDataBase.h"
#include "host/ITextModel.h"
#include "host/InterfacePtr.h"

namespace qv {

int MySuiteCSB::getSelectedFrames(host::UIDList& list) {
    host::InterfacePtr<host::IConcreteSelection> selection(this,
                                                           host::IConcreteSelection::kDefaultIID);
    const host::ILayoutTarget* target = selection ? selection->QueryLayoutTarget() : nullptr;
    // The caller's list is replaced, not extended; without a layout target it becomes empty.
    list = target != nullptr ? target->GetUIDList() : host::UIDList();
    return 0;
}

int MySuiteCSB::getSelectedText(TextSelection& selection) {
    host::InterfacePtr<host::IConcreteSelection> concrete(this,
                                                          host::IConcreteSelection::kDefaultIID);
    const host::ITextTarget* target = concrete ? concrete->QueryTextTarget() : nullptr;
    if (target == nullptr) {
        // Without a text target the caller's selection stays untouched; it is cleared only when a
        // target exists but yields no focus or no text model.
        return 0;
    }
    const auto focus = target->QueryTextFocus();
    host::IDataBase* db = focus ? focus->textModel.GetDataBase() : nullptr;
    auto* model =
        db != nullptr ? db->instantiate<host::ITextModel>(focus->textModel.GetUID()) : nullptr;
    if (model == nullptr) {
        selection = TextSelection{};
        return 0;
    }
    selection.story = focus->textModel;
    // The frame showing the story's first character, not necessarily the one with the caret.
    selection.frame = frameForTextModel(model, 0);
    selection.start = focus->start;
    selection.end = focus->end;
    return 0;
}

std::unique_ptr<host::ProtocolCollection> MySuiteCSB::CreateObserverProtocolCollection() {
    return std::make_unique<host::ProtocolCollection>();
}

} // namespace qv
