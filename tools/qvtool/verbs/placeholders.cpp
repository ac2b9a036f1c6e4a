// qvtool placeholders DOCUMENT DATAFILE: the placeholders of the document's stories that name
// no column of the data file, as the merge run's check finds them, printed as a JSON array
// (duplicates kept, story order then text order). The document file itself is never written.

#include "Verb.h"
#include "dataTable.h"

#include "datasource/MyTabData.h"
#include "document/documents.h"
#include "host/UIDRef.h"
#include "merge/placeholderInsertion.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace {

int runPlaceholders(std::span<const std::string> args) {
    if (args.size() != 2) {
        throw VerbError{"usage: placeholders DOCUMENT DATAFILE"};
    }
    const auto table = loadDataTable(args[1], std::nullopt);
    const host::UIDRef doc = qv::openDoc2(args[0], false);
    if (doc.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + args[0]};
    }
    const std::vector<std::string> missing = qv::missingPlaceHolders(doc, table->keys());
    qv::closeDoc2(doc, false);
    const std::string text = nlohmann::ordered_json(missing).dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

const VerbRegistrar kPlaceholders{{"placeholders",
                                   "placeholders DOCUMENT DATAFILE  the placeholders that name "
                                   "no column of the data file, as a JSON array",
                                   runPlaceholders}};

} // namespace
