#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace plat {
class ScriptFileDriver;
}

// The verbs of the quorvane executable. Each answers the process exit code: 0 done, 1 failed
// (the reason on `err`).
namespace quorvane {

constexpr int kExitOK = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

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

} // namespace quorvane
