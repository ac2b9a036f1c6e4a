// qvtool barcode-frame DOCUMENT FRAME CODE [--place] -o OUT: opens the document without a
// window and makes the barcode PDF of CODE at the size of the frame of UID FRAME with the
// barcode program built beside qvtool; prints {"path":...} (null for none). With --place the
// file is placed into the frame (PDF index -1) and a copy saved to OUT.

#include "Verb.h"

#include "document/documents.h"
#include "document/productOps.h"
#include "foundation/pathUtils.h"
#include "host/UIDRef.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

std::string builtProgram() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        throw VerbError{"cannot find the barcode program"};
    }
    return (self.parent_path() / "barcode").string();
}

int runBarcodeFrame(std::span<const std::string> args) {
    std::vector<std::string> positional;
    std::optional<std::string> out;
    bool place = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) {
            out = args[++i];
        } else if (args[i] == "--place") {
            place = true;
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 3 || !out) {
        throw VerbError{"usage: barcode-frame DOCUMENT FRAME CODE [--place] -o OUT"};
    }
    const auto uid = numberArgument<uint32_t>(positional[1]);
    if (!uid) {
        throw VerbError{"FRAME must be a UID: " + positional[1]};
    }
    const host::UIDRef doc = qv::openDoc2(positional[0], false);
    if (doc.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + positional[0]};
    }
    host::UIDRef frame(doc.GetDataBase(), *uid);
    const qv::Text path = qv::pdfPathWithEANCode(builtProgram(), positional[2], frame);
    const bool made = path && qv::pathIsFile(*path);
    int16_t result = 0;
    int16_t saved = 0;
    if (place && made) {
        result = qv::placeImageInFrame(frame, path, -1);
        saved = result == 0 ? qv::saveCopyAs(doc, *out) : int16_t{0};
    }
    qv::closeDoc2(doc, false);
    json line;
    line["path"] = made ? json(*path) : json();
    const std::string dumped = line.dump() + "\n";
    std::fwrite(dumped.data(), 1, dumped.size(), stdout);
    if (saved != 0) {
        throw VerbError{"cannot save " + *out};
    }
    return made && result == 0 ? 0 : 1;
}

const VerbRegistrar kBarcodeFrame{{"barcode-frame",
                                   "barcode-frame DOCUMENT FRAME CODE [--place] -o OUT  the "
                                   "frame-sized barcode PDF of CODE, placed with --place",
                                   runBarcodeFrame}};

} // namespace
