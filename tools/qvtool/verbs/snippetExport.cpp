// qvtool snippet-export DOCUMENT OUT UID...: opens the document without a window and writes the
// page items of those UIDs as a snippet file (OUT with its extension made "idms"); prints
// {"code":c,"file":path}. Exits 1 unless the code is 0.

#include "Verb.h"

#include "document/documents.h"
#include "document/placing.h"
#include "foundation/pathUtils.h"
#include "host/IDataBase.h"
#include "host/UIDList.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace {

int runSnippetExport(std::span<const std::string> args) {
    if (args.size() < 3) {
        throw VerbError{"usage: snippet-export DOCUMENT OUT UID..."};
    }
    std::vector<host::UID> uids;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const auto uid = numberArgument<uint32_t>(args[i]);
        if (!uid) {
            throw VerbError{"UID must be a whole number: " + args[i]};
        }
        uids.push_back(*uid);
    }
    const host::UIDRef ref = qv::openDoc2(args[0], false);
    if (ref.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + args[0]};
    }
    host::UIDList items(ref.GetDataBase(), uids);
    const host::ErrorCode code =
        qv::saveSnippetForFrames(ref.GetDataBase()->document(), items, args[1]);
    qv::closeDoc2(ref, false);
    nlohmann::ordered_json line;
    line["code"] = code;
    line["file"] = qv::stringByReplacingPathExtension(args[1], "idms");
    const std::string dumped = line.dump() + "\n";
    std::fwrite(dumped.data(), 1, dumped.size(), stdout);
    return code == host::kSuccess ? 0 : 1;
}

const VerbRegistrar kSnippetExport{
    {"snippet-export",
     "snippet-export DOCUMENT OUT UID...  write the page items as a snippet file (.idms)",
     runSnippetExport}};

} // namespace
