// qvtool doc-copy DOCUMENT OUT: opens the document without a window, saves a copy to OUT as the
// document route does and opens the copy; prints {"result":code,"spreads":count} (count -1 when
// OUT does not open). Exits 0 only when the code is 0 and OUT opens.

#include "Verb.h"

#include "document/documents.h"
#include "host/UIDRef.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using json = nlohmann::ordered_json;
using host::UIDRef;

int runDocCopy(std::span<const std::string> args) {
    if (args.size() != 2) {
        throw VerbError{"usage: doc-copy DOCUMENT OUT"};
    }
    const UIDRef doc = qv::openDoc2(args[0], false);
    if (doc.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + args[0]};
    }
    const int16_t result = qv::saveCopyAs(doc, args[1]);
    const UIDRef copy = qv::openDoc2(args[1], false);
    const bool opened = copy.GetDataBase() != nullptr;
    json out;
    out["result"] = result;
    out["spreads"] = opened ? qv::spreadCntForDoc(copy) : -1;
    if (opened && copy != doc) {
        qv::closeDoc2(copy, false);
    }
    qv::closeDoc2(doc, false);
    const std::string dumped = out.dump() + "\n";
    std::fwrite(dumped.data(), 1, dumped.size(), stdout);
    return result == 0 && opened ? 0 : 1;
}

const VerbRegistrar kDocCopy{{"doc-copy",
                              "doc-copy DOCUMENT OUT  save a copy of the document to OUT and "
                              "open it; prints the save's code and the copy's spread count",
                              runDocCopy}};

} // namespace
