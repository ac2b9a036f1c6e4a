/*
 * Selection queries go to the suite found on the active selection, which is looked up anew for
 * each query. Frames and text back each other up: with no selected items the text selection's
 * frame is used, and with no text story a single selected text frame is used.
 */
#include "document/selection.h"

#include "document/IMySuite.h"
#include "document/pageItems.h"
#include "host/ISelectionManager.h"
#include "host/InterfacePtr.h"

namespace qv {

namespace {

host::InterfacePtr<IMySuite> activeSuite() {
    host::ISelectionManager* selection = host::activeSelection();
    if (selection == nullptr) {
        return {};
    }
    // The integrator answers the IPMUnknown base of the abstract suite, which is an IMySuite.
    return host::InterfacePtr<IMySuite>(
        static_cast<IMySuite*>(selection->QueryInterface(IMySuite::kDefaultIID)));
}

} // namespace

host::UIDList getSelectedFrames() {
    host::UIDList list;
    const auto suite = activeSuite();
    if (!suite) {
        return list;
    }
    suite->getSelectedFrames(list);
    if (list.empty()) {
        const TextSelection text = selectedText();
        // Both parts are checked, so a half-filled reference never becomes a list entry.
        if (text.frame.GetDataBase() != nullptr && text.frame.GetUID() != host::kInvalidUID) {
            list = host::UIDList(text.frame);
        }
    }
    return list;
}

// Two or more selected items give gNull just as none does.
host::UIDRef selectedFrame() {
    const host::UIDList list = getSelectedFrames();
    return list.size() == 1 ? list.GetRef(0) : host::UIDRef::gNull;
}

plat::Value selectedFrames() {
    plat::Value uids = plat::Value::array();
    const host::UIDList list = getSelectedFrames();
    for (const host::UID uid : list.uids()) {
        uids.append(plat::Value(uid));
    }
    return uids;
}

TextSelection selectedText() {
    TextSelection selection;
    const auto suite = activeSuite();
    if (!suite) {
        return selection;
    }
    suite->getSelectedText(selection);
    if (selection.story == host::UIDRef::gNull) {
        host::UIDList list;
        // Asks the suite directly: going through getSelectedFrames would call back into this
        // function without end when nothing is selected.
        suite->getSelectedFrames(list);
        if (list.size() == 1 && isTextFrame(list.GetRef(0))) {
            selection.frame = list.GetRef(0);
            selection.story = storyForFrame(selection.frame);
        }
    }
    return selection;
}

} // namespace qv
