#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace host {
class UIDRef;
class Window;
} // namespace host

namespace plat {
class PolicyDriver;
class ScriptFileDriver;
} // namespace plat

// The verbs of the quorvane executable. Each answers the process exit code: 0 done, 1 failed
// (the reason on `err`).
namespace quorvane {

constexpr int kExitOK = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitStopped = 3; // a merge run stopped at a reported overset or missing image

// Prints the document's model.
int dumpDocument(const std::filesystem::path& doc, std::ostream& out, std::ostream& err);

struct ExportRequest {
    std::filesystem::path doc;
    std::string preset;
    std::optional<std::string> range; // every page without
    std::filesystem::path output;
    bool strict = false; // a link left undrawn fails the export
};
int exportDocument(const ExportRequest& request, std::ostream& err);

// A document in a window with the palette shown, driven and printed.
struct PaletteRequest {
    std::filesystem::path doc;
    std::optional<std::filesystem::path> data;
    std::optional<std::string> sheet;
    std::optional<std::string> mode;            // "document" or "text-frame"
    std::vector<std::string> select;            // UIDs of page items
    std::optional<std::filesystem::path> paste; // its text on the general pasteboard first
    std::optional<std::string> caret;           // "FRAME:INDEX": a caret in the frame's story
    bool pasteboard = false;                    // the general pasteboard's text printed last
    double wait = 0.5;                          // seconds of the virtual clock after each stage
    std::optional<std::filesystem::path> script;
    std::vector<std::string> calls; // script-provider requests, e.g. "setMode 1"
    bool close = false;
    bool dump = false;
    std::optional<std::filesystem::path> saveCopy;
};
// The command line's driver with the script's steps (none without a script); null with the
// reason written when the script does not read. Installed before the plug-ins start, so that
// the transcript holds what they show at start-up.
std::shared_ptr<plat::ScriptFileDriver> paletteDriver(const PaletteRequest& request,
                                                      std::ostream& err);
int runPalette(const PaletteRequest& request, plat::ScriptFileDriver& driver, std::ostream& out,
               std::ostream& err);

// A document in a window, one page of its layout view drawn to a PNG.
struct RenderRequest {
    std::filesystem::path doc;
    std::filesystem::path output;
    int page = 1;    // 1-based
    double zoom = 1; // 1 = 100%
    bool palette = false;
    std::vector<std::string> select; // UIDs of page items
    std::optional<std::string> keys; // typed one by one into the front layout view
    bool trace = false;
    std::optional<std::filesystem::path> saveCopy;
};
int runRender(const RenderRequest& request, std::ostream& out, std::ostream& err);

// One merge run of a template into Quorvane/<name>.pdf beside it, through the palette.
struct MergeRequest {
    std::filesystem::path doc;
    std::filesystem::path data;
    std::optional<std::string> sheet;
    std::optional<std::string> range;   // "A-B"
    std::optional<std::string> perCopy; // records per copy
    bool cutAndStack = false;
    bool varDataOnly = false;
    bool keepEmptyLines = false;
    std::optional<std::string> preset;
    std::optional<std::string> background;
    bool document = false;
    std::optional<std::string> onOverset;      // "stop" or "continue"
    std::optional<std::string> onMissingImage; // "stop" or "continue"
    bool yes = false;
    bool open = false;
    bool verbose = false;
};
// The run's driver, installed before the plug-ins start.
std::shared_ptr<plat::PolicyDriver> mergeDriver(const MergeRequest& request, std::ostream& err);
// 0 written, 1 refused or failed, 3 stopped at a reported overset or missing image.
int runMerge(const MergeRequest& request, plat::PolicyDriver& driver, std::ostream& err);

// The UI plug-in as a host reaches it: its palette action and the plug-ins' script providers.
bool uiPlugInLoaded();
bool paletteShown();
void showOrHidePalette();
// Offers the request to every script provider until one knows it; the reply either way.
bool callScriptProviders(const std::string& name, const std::vector<std::string>& args,
                         std::string& reply);
// Lets the virtual clock run, firing the timers on the way.
void runClock(double seconds);
// Selects the items of these UIDs in the window; false, with the reason on err, when one names no
// item or they cannot be selected together.
bool selectItems(host::Window& window, const std::vector<std::string>& uids, std::ostream& err);
// Saves a copy of the document at the path; false, with the reason on err, when it cannot.
bool saveDocumentCopy(const host::UIDRef& doc, const std::filesystem::path& path,
                      std::ostream& err);

} // namespace quorvane
