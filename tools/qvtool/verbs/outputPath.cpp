// qvtool output-path TEMPLATE: prints {"output":...,"tmp":...}: the output folder beside the
// template (made when missing) and the temporary path of the template's document (opened
// without a window when it opens; the temporary folder otherwise).

#include "Verb.h"

#include "document/documents.h"
#include "document/productOps.h"
#include "host/UIDRef.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using json = nlohmann::ordered_json;

json textOrNull(const qv::Text& text) {
    return text ? json(*text) : json();
}

int runOutputPath(std::span<const std::string> args) {
    if (args.size() != 1) {
        throw VerbError{"usage: output-path TEMPLATE"};
    }
    json out;
    out["output"] = textOrNull(qv::outputPath(args[0]));
    const host::UIDRef doc = qv::openDoc2(args[0], false);
    out["tmp"] = textOrNull(qv::tmpPathForDoc(doc));
    if (doc.GetDataBase() != nullptr) {
        qv::closeDoc2(doc, false);
    }
    const std::string dumped = out.dump() + "\n";
    std::fwrite(dumped.data(), 1, dumped.size(), stdout);
    return out["output"].is_null() ? 1 : 0;
}

const VerbRegistrar kOutputPath{{"output-path",
                                 "output-path TEMPLATE  the output folder beside the template "
                                 "(made) and the document's temporary path",
                                 runOutputPath}};

} // namespace
