// qvtool layers DOCUMENT [--create N] [--remove N] [--duplicate SRC DST] [--activate N]
// [--lock N] [-o OUT]: the layer operations in that order, as the system runs them; prints one
// JSON object with each operation's result and the document's layers. -o saves a copy.

#include "Verb.h"

#include "document/MyDoc.h"
#include "document/layers.h"
#include "foundation/hostConversions.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/documentFile.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace {

// An empty optional means that the operation is not run. Each option has one slot, so when it is
// given twice the last value wins.
struct Options {
    std::optional<std::string> create, remove, activate, lock, out;
    std::optional<std::pair<std::string, std::string>> duplicate;
};

// Starts at 1, because args[0] is the document. The order of the options is not kept: runLayers
// always goes by its own order.
Options parse(std::span<const std::string> args) {
    Options o;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop does not read that word as an option. The next word
        // is taken whatever it looks like: "--create --lock" asks for a layer named "--lock".
        const auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) {
                throw VerbError{a + " needs a value"};
            }
            return args[++i];
        };
        if (a == "--create") {
            o.create = value();
        } else if (a == "--remove") {
            o.remove = value();
        } else if (a == "--duplicate") {
            // Fetched in a statement of its own, because C++ does not fix the order in which
            // function arguments are evaluated. With both value() calls inside make_pair, SRC and
            // DST could change places.
            const std::string source = value();
            o.duplicate = std::make_pair(source, value());
        } else if (a == "--activate") {
            o.activate = value();
        } else if (a == "--lock") {
            o.lock = value();
        } else if (a == "-o") {
            o.out = value();
        } else {
            throw VerbError{"unknown option '" + a + "'"};
        }
    }
    return o;
}

nlohmann::ordered_json layerList(const qv::MyDoc& doc) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (host::UID uid : doc.doc()->layers()) {
        const auto* layer = doc.db()->instantiate<host::IDocumentLayer>(uid);
        if (layer == nullptr) {
            continue;
        }
        list.push_back({{"uid", uid},
                        {"name", qv::stringWithPMString(layer->GetName())},
                        {"visible", layer->IsVisible()},
                        {"locked", layer->IsLocked()},
                        {"printable", layer->IsPrintable()},
                        {"pages", layer->IsPagesLayer()},
                        {"active", doc.doc()->GetActiveLayer() == uid}});
    }
    return list;
}

int runLayers(std::span<const std::string> args) {
    if (args.empty()) {
        throw VerbError{"usage: layers DOCUMENT [--create N] [--remove N] [--duplicate SRC DST] "
                        "[--activate N] [--lock N] [-o OUT]"};
    }
    // Parsed before the document is opened, so a wrong option leaves nothing to close.
    const Options o = parse(args);
    host::UIDRef ref;
    // With a window: activating a layer hands over the front view.
    const host::ErrorCode opened = host::GetApplication().documentCommands().Open(
        ref, host::IDFile(args[0]), host::K2::kSuppressUI, 0, 0, true);
    if (opened != host::kSuccess || ref.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + args[0] + " (error " + std::to_string(opened) +
                        ")"};
    }
    const qv::MyDoc doc(ref);
    nlohmann::ordered_json out;
    if (o.create) {
        out["create"] = doc.createDocLayer(*o.create, true, true, false);
    }
    if (o.remove) {
        doc.removeLayer(*o.remove);
        // No code is taken from removeLayer, so the name is looked up again: true means that no
        // layer of that name is found now, which also holds if there was none before.
        out["remove"] = doc.docLayerByName(*o.remove, false) == host::kInvalidUID;
    }
    if (o.duplicate) {
        out["duplicate"] = doc.duplicateLayer(o.duplicate->first, o.duplicate->second);
    }
    if (o.activate) {
        doc.activateLayer(*o.activate);
        // Reads back the layer that is active after the call, so this is a UID and not a yes or
        // no.
        out["activate"] = doc.doc()->GetActiveLayer();
    }
    if (o.lock) {
        // Looked up after the earlier steps, so "--create A --lock A" can lock the layer it has
        // just made. The UID found is printed as the result.
        const host::UID layer = doc.docLayerByName(*o.lock, false);
        qv::setLayerLocked(doc.doc(), layer);
        out["lock"] = layer;
    }
    // Taken after the last operation and before the document is closed, so it shows the combined
    // effect of all of them.
    out["layers"] = layerList(doc);
    // Stays at success when no -o is given, so the check below throws only after a failed write.
    // That is also why *o.out can be read there.
    host::ErrorCode saved = host::kSuccess;
    if (o.out) {
        saved = host::writeDocumentFile(*ref.GetDataBase(), *o.out);
    }
    // Comes before the error is thrown, so a failed write does not leave the document open.
    host::GetApplication().documentCommands().Close(ref);
    if (saved != host::kSuccess) {
        throw VerbError{"cannot write " + *o.out + " (error " + std::to_string(saved) + ")"};
    }
    const std::string text = out.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

const VerbRegistrar kLayers{
    {"layers",
     "layers DOCUMENT [--create N] [--remove N] [--duplicate SRC DST] [--activate N] [--lock N] "
     "[-o OUT]  run the layer operations in that order and print the results and the layers",
     runLayers}};

} // namespace
