// qvtool frame-numbers DOCUMENT: opens the document without a window and prints
// {"numbers":[...],"unique":N,"max":M}: its frame numbers of 1 or more (anchored items too), how
// many there are and the length of their first run.

#include "Verb.h"

#include "document/documents.h"
#include "document/productOps.h"
#include "host/UIDRef.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using json = nlohmann::ordered_json;

int runFrameNumbers(std::span<const std::string> args) {
    if (args.size() != 1) {
        throw VerbError{"usage: frame-numbers DOCUMENT"};
    }
    const host::UIDRef doc = qv::openDoc2(args[0], false);
    if (doc.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + args[0]};
    }
    json out;
    out["numbers"] = json::array();
    for (const std::size_t n : qv::frameNumberIndexSet(doc)) {
        out["numbers"].push_back(n);
    }
    out["unique"] = qv::uniqueFrameNumbersForDoc(doc);
    out["max"] = qv::maxFrameNumberForDoc(doc);
    qv::closeDoc2(doc, false);
    const std::string dumped = out.dump() + "\n";
    std::fwrite(dumped.data(), 1, dumped.size(), stdout);
    return 0;
}

const VerbRegistrar kFrameNumbers{{"frame-numbers",
                                   "frame-numbers DOCUMENT  the document's frame numbers, how many "
                                   "and the records one copy consumes",
                                   runFrameNumbers}};

} // namespace
