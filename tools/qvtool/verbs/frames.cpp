// qvtool frames DOCUMENT DATAFILE [--start N] [--offset N] [--page P]...: runs frame processing
// as the preview does: the setup with the preview's dictionary (start 1 and, unless given, the
// offset of the document's first run of frame numbers), the fill of each page P (0-based; copy
// c begins at c x the page count; page 0 when none is given), then the preview's end. Prints
// {"pages":[{"page","stories":[{"story","text"}],"placed":[{"frame","file"}],"overset",
// "missingImg"}],"restored"}: "restored" tells whether the document's model is as at the start
// but for the next free UID. It works in the data file's folder, so relative image names are
// found; the document file itself is never written.

#include "Verb.h"
#include "dataTable.h"

#include "datasource/MyTabData.h"
#include "document/dataNode.h"
#include "document/documents.h"
#include "document/frameLibrary.h"
#include "document/productOps.h"
#include "foundation/dictRecords.h"
#include "host/IDataBase.h"
#include "host/UIDRef.h"
#include "host/documentDump.h"
#include "merge/frameProcessing.h"
#include "merge/mergePasteboard.h"
#include "merge/placeholderFill.h"
#include "platform/core/Pasteboard.h"
#include "platform/core/utf.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The model without its first line, which names the next free UID.
std::string modelBelowHeader(const host::IDataBase* db) {
    const std::string text = host::dump(db);
    return text.substr(text.find('\n') + 1);
}

json nullable(const std::optional<std::int64_t>& value) {
    return value ? json(*value) : json();
}

json pageResult(host::IDataBase* db, const plat::Value& dict, int page) {
    json out;
    out["page"] = page;
    out["stories"] = json::array();
    const plat::Value stories = dict.get(qv::kSrcStoryKey);
    for (std::size_t i = 0; i < stories.size(); ++i) {
        const auto uid = static_cast<host::UID>(stories.at(i).asInteger().value_or(0));
        const auto text = qv::stringForStory(host::UIDRef(db, uid));
        out["stories"].push_back(
            {{"story", uid}, {"text", plat::toUtf8(text.value_or(std::u16string()))}});
    }
    out["placed"] = json::array();
    const plat::Value links = dict.get(qv::kLinksKey);
    for (std::size_t i = 0; i < links.size(); ++i) {
        const auto uid = static_cast<host::UID>(links.at(i).asInteger().value_or(0));
        const qv::Text file = qv::pathForFrame(host::UIDRef(db, uid), false);
        out["placed"].push_back({{"frame", uid}, {"file", file ? json(*file) : json()}});
    }
    out["overset"] = nullable(qv::mergeReport(qv::kOversetReport));
    out["missingImg"] = nullable(qv::mergeReport(qv::kMissingImgReport));
    return out;
}

int runFrames(std::span<const std::string> args) {
    std::vector<std::string> positional;
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> offset;
    std::vector<int> pages;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--start" && i + 1 < args.size()) {
            start = integerArgument(args[++i], "the start");
        } else if (args[i] == "--offset" && i + 1 < args.size()) {
            offset = integerArgument(args[++i], "the offset");
        } else if (args[i] == "--page" && i + 1 < args.size()) {
            const auto page = numberArgument<int>(args[++i]);
            if (!page || *page < 0) {
                throw VerbError{"a page must be a whole number from 0: " + args[i]};
            }
            pages.push_back(*page);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) {
        throw VerbError{"usage: frames DOCUMENT DATAFILE [--start N] [--offset N] [--page P]..."};
    }
    if (pages.empty()) {
        pages.push_back(0);
    }
    const std::string docPath = fs::absolute(positional[0]).string();
    const std::string dataPath = fs::absolute(positional[1]).string();
    const auto table = loadDataTable(dataPath, std::nullopt);
    std::error_code ec;
    fs::current_path(fs::path(dataPath).parent_path(), ec);
    if (ec) {
        throw VerbError{"cannot work in the folder of " + dataPath + ": " + ec.message()};
    }
    host::UIDRef doc = qv::openDoc2(docPath, false);
    if (doc.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + positional[0]};
    }
    host::IDataBase* db = doc.GetDataBase();

    // The preview's dictionary.
    plat::Value dict = plat::Value::dictionary();
    dict.set(qv::kRowsKey, table->rows());
    qv::setIntegerForKey(dict, qv::kStartNrKey, start.value_or(1));
    qv::setIntegerForKey(dict, qv::kOffsetKey, offset.value_or(qv::maxFrameNumberForDoc(doc)));
    qv::setIntegerForKey(dict, qv::kCopiesKey, table->numberOfRows());
    qv::setIntegerForKey(dict, qv::kRmvEmptyLinesKey, qv::integerForDoc(doc, "rmvEmptyLines", 1));
    qv::setIntegerForKey(dict, qv::kCutAndStapleKey, qv::integerForDoc(doc, "cutAndStaple", 0));
    qv::setIntegerForKey(dict, qv::kPageNumKey, 0);
    qv::setBarcodePath(dict);

    const std::string before = modelBelowHeader(db);
    json out;
    out["pages"] = json::array();
    qv::mergePasteboard()->clearContents();
    if (qv::setupFrameProcessing(doc, dict)) {
        for (const int page : pages) {
            // Each page's reports on their own.
            qv::mergePasteboard()->clearContents();
            qv::processFrames(db, dict, page);
            out["pages"].push_back(pageResult(db, dict, page));
        }
        qv::cleanupFrameProcessing(db, dict);
    }
    qv::mergePasteboard()->clearContents();
    out["restored"] = modelBelowHeader(db) == before;
    qv::closeDoc2(doc, false);
    const std::string dumped = out.dump() + "\n";
    std::fwrite(dumped.data(), 1, dumped.size(), stdout);
    return 0;
}

const VerbRegistrar kFrames{{"frames",
                             "frames DOCUMENT DATAFILE [--start N] [--offset N] [--page P]...  "
                             "fill the pages as the preview does and print the filled stories, "
                             "placed files, reports and whether the end restored the document",
                             runFrames}};

} // namespace
