// qvtool popup-path PATH [INDEX]: the items that setupPopupWithPath makes of PATH and
// pathFromPopup(INDEX) (default -1, the selected item), as JSON {"items": [...], "path": ...}.

#include "Verb.h"

#include "foundation/popupMenus.h"
#include "platform/core/json.h"
#include "platform/core/numberText.h"
#include "platform/ui/PopUpButton.h"

#include <cstdio>
#include <string>

namespace {

// The popup button lives only inside this call and is never shown: it serves as the store that
// setupPopupWithPath fills and that both the titles and the path are then read from.
int runPopupPath(std::span<const std::string> args) {
    if (args.empty() || args.size() > 2) {
        throw VerbError{"expected: popup-path PATH [INDEX]"};
    }
    // INDEX goes through parseInteger before the cast, so text that is not an integer ends in an
    // error and cannot turn into some valid index.
    long index = -1;
    if (args.size() == 2) {
        const auto parsed = plat::parseInteger(args[1]);
        if (!parsed) {
            throw VerbError{"INDEX must be an integer: " + args[1]};
        }
        index = static_cast<long>(*parsed);
    }
    plat::PopUpButton popup;
    qv::setupPopupWithPath(&popup, args[0]);
    plat::Value items = plat::Value::array();
    for (const auto& title : popup.itemTitles()) {
        items.append(plat::Value(title));
    }
    // The path is asked of the same popup whose titles were just listed, so with INDEX 2 the two
    // parts of the output describe one and the same set of items.
    const plat::Value result = plat::Value::dictionary(
        {{"items", items}, {"path", plat::Value(qv::pathFromPopup(&popup, index))}});
    std::string error;
    const auto json = plat::writeJson(result, {}, &error);
    if (!json) {
        throw VerbError{"cannot show the items: " + error};
    }
    std::printf("%s\n", json->c_str());
    return 0;
}

const VerbRegistrar kPopupPath{{"popup-path", "popup-path PATH [INDEX]", runPopupPath}};

} // namespace
