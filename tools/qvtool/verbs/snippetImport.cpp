// qvtool snippet-import DOCUMENT SNIPPET [--layer NAME] -o OUT: opens the document without a
// window and imports the snippet onto the layer's spread layer of the first spread (the
// document, that is its active layer, without --layer); prints {"code":c,"new":[uids]} and saves
// a copy to OUT when the import succeeded. Exits 1 unless the code is 0.

#include "Verb.h"

#include "document/MyDoc.h"
#include "document/documents.h"
#include "document/layers.h"
#include "document/placing.h"
#include "host/ISnippetImportTarget.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace {

// The page items of the spread layer that the target fills.
std::vector<host::UID> itemsOfTarget(const host::UIDRef& target) {
    const auto into = host::ISnippetImportTarget::query(target);
    if (into == nullptr) {
        return {};
    }
    return qv::getPageItems(host::UIDRef(into->GetDataBase(), into->GetSpreadLayerUID()))->uids();
}

int runSnippetImport(std::span<const std::string> args) {
    std::vector<std::string> positional;
    std::optional<std::string> layer, out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--layer" && i + 1 < args.size()) {
            layer = args[++i];
        } else if (args[i] == "-o" && i + 1 < args.size()) {
            out = args[++i];
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2 || !out) {
        throw VerbError{"usage: snippet-import DOCUMENT SNIPPET [--layer NAME] -o OUT"};
    }
    const host::UIDRef ref = qv::openDoc2(positional[0], false);
    if (ref.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + positional[0]};
    }
    const qv::MyDoc doc(ref);
    host::UIDRef target = layer ? doc.getSpreadLayer(*layer) : ref;
    const std::vector<host::UID> before = itemsOfTarget(target);
    const host::ErrorCode code = qv::importSnippet(target, positional[1]);
    nlohmann::ordered_json line;
    line["code"] = code;
    nlohmann::ordered_json made = nlohmann::ordered_json::array();
    for (host::UID uid : itemsOfTarget(target)) {
        if (std::find(before.begin(), before.end(), uid) == before.end()) {
            made.push_back(uid);
        }
    }
    line["new"] = made;
    const int16_t saved = code == host::kSuccess ? qv::saveCopyAs(ref, *out) : int16_t{0};
    qv::closeDoc2(ref, false);
    const std::string dumped = line.dump() + "\n";
    std::fwrite(dumped.data(), 1, dumped.size(), stdout);
    if (saved != 0) {
        throw VerbError{"cannot save " + *out};
    }
    return code == host::kSuccess ? 0 : 1;
}

const VerbRegistrar kSnippetImport{
    {"snippet-import",
     "snippet-import DOCUMENT SNIPPET [--layer NAME] -o OUT  import a snippet file onto the layer "
     "(or the active one) and save a copy",
     runSnippetImport}};

} // namespace
