// qvtool place DOCUMENT FRAME FILE [--pdf-index N] -o OUT: opens the document without a window,
// places FILE into the frame of UID FRAME (the PDF index -1 unless given), saves a copy to OUT
// and prints {"result":code,"item":uid,"placePage":page}. Exits 0 only when the place and the
// save succeed.

#include "Verb.h"

#include "document/documents.h"
#include "document/productOps.h"
#include "host/Application.h"
#include "host/UIDRef.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

// Checks all arguments before opening the document, so the early throws have nothing to close.
// From the open onwards nothing is thrown on purpose until closeDoc2 has run.
int runPlace(std::span<const std::string> args) {
    std::vector<std::string> positional;
    std::optional<std::string> out;
    int64_t pdfIndex = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An option without a value falls through to the positional list, where the count check
        // turns it into the usage error.
        if (args[i] == "-o" && i + 1 < args.size()) {
            out = args[++i];
        } else if (args[i] == "--pdf-index" && i + 1 < args.size()) {
            pdfIndex = integerArgument(args[++i], "the PDF index");
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 3 || !out) {
        throw VerbError{"usage: place DOCUMENT FRAME FILE [--pdf-index N] -o OUT"};
    }
    const auto uid = numberArgument<uint32_t>(positional[1]);
    if (!uid) {
        throw VerbError{"FRAME must be a UID: " + positional[1]};
    }
    // Keeps the later narrowing to int within range.
    if (pdfIndex < -1 || pdfIndex > 100000) {
        throw VerbError{"the PDF index must lie between -1 and 100000"};
    }
    const host::UIDRef doc = qv::openDoc2(positional[0], false);
    if (doc.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + positional[0]};
    }
    host::UIDRef frame(doc.GetDataBase(), *uid);
    const int16_t result = qv::placeImageInFrame(frame, positional[2], static_cast<int>(pdfIndex));
    // A copy is saved only after a successful place. Otherwise saved is 0, so a failed place is
    // reported by its own code and not as a failed save.
    const int16_t saved = result == 0 ? qv::saveCopyAs(doc, *out) : int16_t{0};
    json line;
    line["result"] = result;
    line["item"] = frame.GetUID();
    const host::WorkspacePrefs* prefs = host::GetApplication().workspacePrefs();
    // Without workspace preferences the page is printed as JSON null.
    line["placePage"] = prefs == nullptr ? json() : json(prefs->pdfPlacePage);
    qv::closeDoc2(doc, false);
    const std::string dumped = line.dump() + "\n";
    std::fwrite(dumped.data(), 1, dumped.size(), stdout);
    // Comes after the close and the print, so a failed save still leaves the document closed and
    // the result line on stdout.
    if (saved != 0) {
        throw VerbError{"cannot save " + *out};
    }
    return result == 0 ? 0 : 1;
}

const VerbRegistrar kPlace{{"place",
                            "place DOCUMENT FRAME FILE [--pdf-index N] -o OUT  place FILE into the "
                            "frame and save a copy",
                            runPlace}};

} // namespace
