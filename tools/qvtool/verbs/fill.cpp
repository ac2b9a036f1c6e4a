// qvtool fill DOCUMENT DATAFILE ROW: fills every story of a document from the records starting
// at ROW (0-based, empty lines removed) and prints each story's text and result as JSON. The
// document file itself is never written.

#include "Verb.h"
#include "dataTable.h"

#include "datasource/MyTabData.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ITextModel.h"
#include "merge/placeholderFill.h"
#include "platform/core/utf.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// Only text that does not parse as a long is refused here. The value goes to the fill as it is:
// neither this function nor runFill compares it with the number of records.
long parseRow(const std::string& text) {
    if (const auto row = numberArgument<long>(text)) {
        return *row;
    }
    throw VerbError{"ROW must be an integer, not '" + text + "'"};
}

int runFill(std::span<const std::string> args) {
    if (args.size() != 3) {
        throw VerbError{"usage: fill DOCUMENT DATAFILE ROW"};
    }
    const std::string& docPath = args[0];
    const std::string& dataPath = args[1];
    const long row = parseRow(args[2]);
    // The arguments and the data are dealt with before the document is opened, so an error thrown
    // up to here leaves no document to close.
    const auto table = loadDataTable(dataPath, std::nullopt);

    host::UIDRef doc;
    const host::ErrorCode opened = host::GetApplication().documentCommands().Open(
        doc, host::IDFile(docPath), host::K2::kSuppressUI, 0, 0, false);
    // Both checks are needed before the next step, which goes through the database pointer.
    if (opened != host::kSuccess || doc.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + docPath + " (error " + std::to_string(opened) +
                        ")"};
    }
    const host::IDocument* document = doc.GetDataBase()->document();

    const plat::Value rows = table->rows();
    auto stories = nlohmann::ordered_json::array();
    for (const host::UID uid : document->stories()) {
        const host::UIDRef story(doc.GetDataBase(), uid);
        // Each story gets the same rows and the same starting row. The row is not carried over
        // from one story to the next, so the order of the stories does not change where each
        // begins.
        const bool result = qv::processTextModel(story, rows, row, true);
        // Read after processTextModel, so this is the text as the fill left it. A story for which
        // no text comes back is printed as an empty string.
        const auto text = qv::stringForStory(story);
        nlohmann::ordered_json entry;
        entry["story"] = uid;
        entry["text"] = plat::toUtf8(text.value_or(std::u16string()));
        entry["result"] = result;
        stories.push_back(std::move(entry));
    }
    host::GetApplication().documentCommands().Close(doc);

    nlohmann::ordered_json out;
    out["row"] = row;
    // The size of the whole table, not the number of records left from ROW on.
    out["records"] = table->numberOfRows();
    out["stories"] = std::move(stories);
    const std::string text = out.dump(2) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

const VerbRegistrar kFill{{"fill",
                           "fill DOCUMENT DATAFILE ROW  fill every story of a document from the "
                           "records from ROW on and print the texts and results as JSON",
                           runFill}};

} // namespace
