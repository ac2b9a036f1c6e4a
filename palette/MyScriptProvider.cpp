#include "palette/MyScriptProvider.h"

#include "document/dataNode.h"
#include "document/documents.h"
#include "document/selection.h"
#include "palette/QuorvanePanelController.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace qv {

namespace {

constexpr const char* kSetDataSource = "setDataSource";
constexpr const char* kSetMode = "setMode";

// The open palette loads everything again at its next tick.
void reloadPalette() {
    if (sPanelController) {
        sPanelController->setFrontDoc(host::UIDRef::gNull);
    }
}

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
    const std::filesystem::path file = std::filesystem::absolute(args[0], ec);
    if (ec || !std::filesystem::is_regular_file(file, ec)) {
        return fail(reply, "no such data file: " + args[0]);
    }
    const std::string path = file.lexically_normal().string();
    const Text sheet = args.size() == 2 ? Text(args[1]) : Text(std::string());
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

} // namespace

std::vector<std::string> MyScriptProvider::GetRequestNames() const {
    return {kSetDataSource, kSetMode};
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
        return host::kInvalidItem;
    } catch (const std::exception& e) {
        return fail(reply, e.what());
    }
}

} // namespace qv
