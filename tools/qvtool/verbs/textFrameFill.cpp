// qvtool text-frame-fill DOCUMENT DATAFILE --frame UID -o OUT: the text-frame mode's fill as
// the run button makes it: the document in a window, the caret in the story of the text frame
// UID, the story filled with one copy per record, then a copy saved to OUT. The selection
// components come from the built UI plug-in's bundle, as the host gets them. The document file
// itself is never written.

#include "Verb.h"
#include "dataTable.h"

#include "datasource/MyTabData.h"
#include "document/documents.h"
#include "document/pageItems.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/ISelectionManager.h"
#include "host/PlugInManager.h"
#include "host/Window.h"
#include "merge/textFrameFill.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path uiBundle() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "plugins" / "QuorvaneUI.bundle";
}

int runTextFrameFill(std::span<const std::string> args) {
    if (args.size() != 6 || args[2] != "--frame" || args[4] != "-o") {
        throw VerbError{"usage: text-frame-fill DOCUMENT DATAFILE --frame UID -o OUT"};
    }
    const auto uid = numberArgument<host::UID>(args[3]);
    if (!uid || *uid == 0) {
        throw VerbError{"UID must be a page item's UID, not '" + args[3] + "'"};
    }
    const auto table = loadDataTable(args[1], std::nullopt);

    host::Application& app = host::GetApplication();
    host::PlugInManager plugIns(app.plugInList(), app.serviceRegistry(), app.actionManager());
    std::string error;
    if (plugIns.LoadBundle(uiBundle(), error) != host::kSuccess) {
        throw VerbError{"cannot load the UI plug-in: " + error};
    }
    app.setPlugInManager(&plugIns);
    // The window's selection goes before the bundle that brought its components.
    struct Session {
        host::Application& app;
        host::UIDRef doc;
        ~Session() {
            if (doc.GetDataBase() != nullptr) {
                qv::closeDoc2(doc, false);
            }
            app.setPlugInManager(nullptr);
        }
    } session{app, qv::openDoc2(args[0], true)};
    const host::UIDRef doc = session.doc;
    if (doc.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + args[0]};
    }
    const host::UIDRef frame(doc.GetDataBase(), *uid);
    const host::UIDRef story = qv::isTextFrame(frame) ? qv::storyForFrame(frame) : host::UIDRef();
    const std::vector<host::Window*> windows = app.windowsOf(doc);
    if (story.GetDataBase() == nullptr || windows.empty() ||
        windows.front()->selection().SelectText(story, 0, 0) != host::kSuccess) {
        throw VerbError{"no text frame with UID " + args[3]};
    }
    qv::processCurrentTextFrame(doc, table.get());
    const int16_t result = qv::saveCopyAs(doc, args[5]);
    nlohmann::ordered_json out;
    out["records"] = table->numberOfRows();
    out["result"] = result;
    const std::string text = out.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return result == 0 ? 0 : 1;
}

const VerbRegistrar kTextFrameFill{
    {"text-frame-fill",
     "text-frame-fill DOCUMENT DATAFILE --frame UID -o OUT  fill the text frame's story with one "
     "copy per record as the text-frame mode does and save a copy to OUT",
     runTextFrameFill}};

} // namespace
