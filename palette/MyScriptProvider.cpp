/*
 * Lets scripts set up the data source and mode of the front document and open the palette's
 * dialogs. One entry point picks a handler by request name; the handler checks its arguments, then
 * the document where it needs one, and does the work. The reply string carries the result or the
 * reason of a failure, and the return code tells the two apart. Requests that change what the
 * palette shows make it reload after the change is stored.
 */
#include "palette/MyScriptProvider.h"

#include "document/dataNode.h"
#include "document/documents.h"
#include "document/selection.h"
#include "palette/QuorvanePanelController.h"
#include "palette/RulesController.h"
#include "palette/frameNumberDialogs.h"
#include "palette/numberSequence.h"
#include "palette/runSettings.h"
#include "platform/core/json.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace qv {

namespace {

constexpr const char* kSetDataSource = "setDataSource";
constexpr const char* kSetMode = "setMode";
constexpr const char* kRunSettings = "runSettings";
constexpr const char* kCopyFrames = "copyFrames";
constexpr const char* kCreateNumbers = "createNumbers";
constexpr const char* kRules = "rules";

// The open palette loads everything again at its next tick.
void reloadPalette() {
    // Without an open palette there is nothing to refresh, and the request still counts as done.
    if (sPanelController) {
        sPanelController->setFrontDoc(host::UIDRef::gNull);
    }
}

// Sets the reply and gives back the failure code together, so that a handler can leave in one
// return statement.
host::ErrorCode fail(std::string& reply, std::string why) {
    reply = std::move(why);
    return host::kFailure;
}

host::ErrorCode setDataSource(const std::vector<std::string>& args, std::string& reply) {
    if (args.empty() || args.size() > 2) {
        return fail(reply, "setDataSource takes a path and optionally a sheet");
    }
    const host::UIDRef doc = frontDocRef();
    if (doc.GetDataBase() == nullptr) {
        return fail(reply, "no document is open");
    }
    std::error_code ec;
    // A relative path is resolved against the current directory of the process now, so the stored
    // path does not depend on that directory later. The error_code overloads turn file-system
    // errors into the reply below instead of exceptions.
    const std::filesystem::path file = std::filesystem::absolute(args[0], ec);
    if (ec || !std::filesystem::is_regular_file(file, ec)) {
        return fail(reply, "no such data file: " + args[0]);
    }
    // Normalizing works on the text alone: "/data/old/../list.csv" becomes "/data/list.csv", and
    // symbolic links are not followed.
    const std::string path = file.lexically_normal().string();
    // The sheet is written on every successful call, also when just a path is given, so the sheet
    // of an earlier source does not stay with the new file.
    const Text sheet = args.size() == 2 ? Text(args[1]) : Text(std::string());
    // The mode decides who owns the source: in mode 1 the selected item, otherwise the document.
    // The selection is checked before the first write, so a refusal changes nothing.
    if (modeForDoc(doc) == 1) {
        const host::UIDRef frame = selectedFrame();
        if (frame.GetDataBase() == nullptr) {
            return fail(reply, "text-frame mode needs exactly one selected item");
        }
        setDataPathForFrame(frame, path);
        setSheetForFrame(frame, sheet);
    } else {
        setDataPathForDoc(doc, path);
        setSheetForDoc(doc, sheet);
    }
    reloadPalette();
    reply = path;
    return host::kSuccess;
}

host::ErrorCode setMode(const std::vector<std::string>& args, std::string& reply) {
    // The argument is compared as text, so "01" or " 1" is refused and the conversion below has
    // two cases to tell apart.
    if (args.size() != 1 || (args[0] != "0" && args[0] != "1")) {
        return fail(reply, "setMode takes 0 (document) or 1 (text frame)");
    }
    const host::UIDRef doc = frontDocRef();
    if (doc.GetDataBase() == nullptr) {
        return fail(reply, "no document is open");
    }
    setModeForDoc(doc, args[0] == "1" ? 1 : 0);
    reloadPalette();
    reply = args[0];
    return host::kSuccess;
}

// The confirmed record as the run would read it.
plat::Value dictWithActionData(const ActionData& data) {
    plat::Value keys = plat::Value::array();
    for (const std::string& key : data.keys) {
        keys.append(plat::Value(key));
    }
    // Widens the integer fields to one type; the 8-bit flags go through it as well and come out as
    // numbers, not characters.
    const auto number = [](std::int64_t value) { return plat::Value(value); };
    plat::Value dict = plat::Value::dictionary();
    // Just the UID goes into the record; the database half of the reference is left out.
    dict.set("doc", number(data.doc.GetUID()));
    dict.set("dataPath", plat::Value(data.dataPath));
    dict.set("sheet", plat::Value(data.sheet));
    dict.set("keys", keys);
    dict.set("numberOfRows", number(data.numberOfRows));
    dict.set("maxFrameNumber", number(data.maxFrameNumber));
    dict.set("uniqueFrameNumbers", number(data.uniqueFrameNumbers));
    dict.set("startNr", number(data.startNr));
    dict.set("offset", number(data.offset));
    dict.set("copies", number(data.copies));
    dict.set("rmvEmptyLines", number(data.rmvEmptyLines));
    dict.set("cutAndStaple", number(data.cutAndStaple));
    dict.set("openPDF", number(data.openPDF));
    dict.set("varDataOnly", number(data.varDataOnly));
    dict.set("mergeData", number(data.mergeData));
    dict.set("oversetAction", number(data.oversetAction));
    dict.set("missingImgAction", number(data.missingImgAction));
    dict.set("pdfStyle", plat::Value(data.pdfStyle));
    dict.set("background", plat::Value(data.background));
    // A nil value is replaced by an empty array, so a reader of the JSON finds "rows" there even
    // when no records were set.
    dict.set("rows", data.rows.isNil() ? plat::Value::array() : data.rows);
    dict.set("pageCnt", number(data.pageCnt));
    return dict;
}

// The run-settings dialog on the front document with the palette's table, answered by the
// script: the confirmed record as JSON, else "cancelled" or the key of why no dialog came.
host::ErrorCode runSettings(const std::vector<std::string>& args, std::string& reply) {
    if (!args.empty()) {
        return fail(reply, "runSettings takes no arguments");
    }
    host::UIDRef doc = frontDocRef();
    if (doc.GetDataBase() == nullptr) {
        return fail(reply, "no document is open");
    }
    ActionData data;
    // The table belongs to the palette; when that is closed the setup gets a null table.
    setupActionData(data, doc, sPanelController ? sPanelController->tabData().get() : nullptr);
    if (getActionData(data)) {
        std::string error;
        // A record that cannot be written as JSON makes the request fail, although the dialog was
        // confirmed.
        const auto json = plat::writeJson(dictWithActionData(data), {}, &error);
        if (!json) {
            return fail(reply, error);
        }
        reply = *json;
    } else {
        // Not getting a confirmed record is still a success for the script, which has to read the
        // reply to tell the cases apart.
        reply = data.errMsg.empty() ? "cancelled" : data.errMsg;
    }
    return host::kSuccess;
}

// Cancelling is an ordinary outcome and not an error: the return code is success both ways, and
// the reply makes the difference.
host::ErrorCode okOrCancelled(bool ok, std::string& reply) {
    reply = ok ? "ok" : "cancelled";
    return host::kSuccess;
}

// The copy dialog over the front document's selected items.
host::ErrorCode copyFramesRequest(const std::vector<std::string>& args, std::string& reply) {
    if (!args.empty()) {
        return fail(reply, "copyFrames takes no arguments");
    }
    host::UIDRef doc = frontDocRef();
    if (doc.GetDataBase() == nullptr) {
        return fail(reply, "no document is open");
    }
    return okOrCancelled(copyFrames(doc, selectedFrames()), reply);
}

// The number sequence onto the general pasteboard.
host::ErrorCode createNumbersRequest(const std::vector<std::string>& args, std::string& reply) {
    if (!args.empty()) {
        return fail(reply, "createNumbers takes no arguments");
    }
    // Unlike the other requests, this one does not ask for an open document first.
    return okOrCancelled(createNumberSequence(), reply);
}

// The rules editor of the front document.
host::ErrorCode rulesRequest(const std::vector<std::string>& args, std::string& reply) {
    if (!args.empty()) {
        return fail(reply, "rules takes no arguments");
    }
    const host::UIDRef doc = frontDocRef();
    if (doc.GetDataBase() == nullptr) {
        return fail(reply, "no document is open");
    }
    const bool ok = RulesController::runModal(doc);
    // The column table lists the rules: the palette reads them again.
    reloadPalette();
    // The reload above runs after a cancel too, as it does not depend on the result.
    return okOrCancelled(ok, reply);
}

} // namespace

// These names and the comparisons in HandleRequest have to agree: a new request needs an entry in
// both.
std::vector<std::string> MyScriptProvider::GetRequestNames() const {
    return {kSetDataSource, kSetMode, kRunSettings, kCopyFrames, kCreateNumbers, kRules};
}

host::ErrorCode MyScriptProvider::HandleRequest(const std::string& name,
                                                const std::vector<std::string>& args,
                                                std::string& reply) {
    try {
        if (name == kSetDataSource) {
            return setDataSource(args, reply);
        }
        if (name == kSetMode) {
            return setMode(args, reply);
        }
        if (name == kRunSettings) {
            return runSettings(args, reply);
        }
        if (name == kCopyFrames) {
            return copyFramesRequest(args, reply);
        }
        if (name == kCreateNumbers) {
            return createNumbersRequest(args, reply);
        }
        if (name == kRules) {
            return rulesRequest(args, reply);
        }
        // An unknown name has its own code and leaves the reply untouched, unlike a known request
        // that fails.
        return host::kInvalidItem;
    } catch (const std::exception& e) {
        // An exception from a handler becomes an ordinary failure with its text as the reply.
        // Whatever the handler stored before the throw is not taken back here.
        return fail(reply, e.what());
    }
}

} // namespace qv
