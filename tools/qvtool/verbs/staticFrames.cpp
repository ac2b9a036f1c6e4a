// qvtool static-frames DOCUMENT -o OUT: opens the document without a window, deletes its static
// frames (frame number 0), saves a copy to OUT and prints the deleted UIDs as a JSON array.

#include "Verb.h"

#include "document/dataNode.h"
#include "document/documents.h"
#include "document/enumerations.h"
#include "document/productOps.h"
#include "host/IDataBase.h"
#include "host/UIDRef.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace {

using json = nlohmann::ordered_json;

// Callback for EnumBoxes: context must point to the JSON array that gathers the UIDs, here the
// local array of runStaticFrames. It returns true for static and other frames alike.
bool collectStatic(const host::UIDRef& item, void* context) {
    if (qv::frameNumberForFrame(item) == 0) {
        static_cast<json*>(context)->push_back(item.GetUID());
    }
    return true;
}

int runStaticFrames(std::span<const std::string> args) {
    if (args.size() != 3 || args[1] != "-o") {
        throw VerbError{"usage: static-frames DOCUMENT -o OUT"};
    }
    const host::UIDRef doc = qv::openDoc2(args[0], false);
    if (doc.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + args[0]};
    }
    json found = json::array();
    // The UIDs are gathered before the removal, because a deleted frame can no longer be found by
    // walking the document.
    qv::EnumBoxes(doc, collectStatic, &found);
    qv::removeStaticFrames(doc);
    json deleted = json::array();
    for (const auto& uid : found) {
        // Only frames that can no longer be instantiated are reported. If 12 and 15 were found and
        // 15 still exists after the removal, the output is [12]. The test needs the open database,
        // so it must stay ahead of closeDoc2.
        if (doc.GetDataBase()->instantiate(uid.get<host::UID>()) == nullptr) {
            deleted.push_back(uid);
        }
    }
    const int16_t saved = qv::saveCopyAs(doc, args[2]);
    qv::closeDoc2(doc, false);
    // The document is closed before the save result is examined, so the error path does not leave
    // it open; in that case no UIDs are printed.
    if (saved != 0) {
        throw VerbError{"cannot save " + args[2]};
    }
    const std::string dumped = deleted.dump() + "\n";
    std::fwrite(dumped.data(), 1, dumped.size(), stdout);
    return 0;
}

const VerbRegistrar kStaticFrames{{"static-frames",
                                   "static-frames DOCUMENT -o OUT  delete the static frames and "
                                   "save a copy; prints the deleted UIDs",
                                   runStaticFrames}};

} // namespace
