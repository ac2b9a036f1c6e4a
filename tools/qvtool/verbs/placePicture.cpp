// qvtool place-picture DOCUMENT LAYER FILE L T R B [--fit] -o OUT: opens the document without a
// window and places FILE in a new frame spanning (L, T)-(R, B) on the layer's spread layer of
// the first spread, fitted to its content with --fit; prints {"placed":uid,"bounds":[l,t,r,b]}
// and saves a copy to OUT. Exits 1 when nothing was placed.

#include "Verb.h"

#include "document/MyDoc.h"
#include "document/MyFrame.h"
#include "document/documents.h"
#include "document/placing.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace {

int runPlacePicture(std::span<const std::string> args) {
    std::vector<std::string> positional;
    std::optional<std::string> out;
    bool fit = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) {
            out = args[++i];
        } else if (args[i] == "--fit") {
            fit = true;
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 7 || !out) {
        throw VerbError{"usage: place-picture DOCUMENT LAYER FILE L T R B [--fit] -o OUT"};
    }
    double edges[4] = {};
    for (std::size_t k = 0; k < 4; ++k) {
        const auto v = numberArgument<double>(positional[3 + k]);
        if (!v) {
            throw VerbError{"L T R B must be numbers: " + positional[3 + k]};
        }
        edges[k] = *v;
    }
    const host::UIDRef ref = qv::openDoc2(positional[0], false);
    if (ref.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + positional[0]};
    }
    host::UIDRef layer = qv::MyDoc(ref).getSpreadLayer(positional[1]);
    host::PMRect rect{edges[0], edges[1], edges[2], edges[3]};
    const host::UIDRef placed = qv::placePicture(layer, positional[2], rect, fit);
    nlohmann::ordered_json line;
    line["placed"] = placed.GetUID();
    const host::PMRect bounds = qv::MyFrame(placed).getRect();
    line["bounds"] = {bounds.left, bounds.top, bounds.right, bounds.bottom};
    const int16_t saved = placed.GetDataBase() != nullptr ? qv::saveCopyAs(ref, *out) : int16_t{0};
    qv::closeDoc2(ref, false);
    const std::string dumped = line.dump() + "\n";
    std::fwrite(dumped.data(), 1, dumped.size(), stdout);
    if (saved != 0) {
        throw VerbError{"cannot save " + *out};
    }
    return placed.GetDataBase() != nullptr ? 0 : 1;
}

const VerbRegistrar kPlacePicture{
    {"place-picture",
     "place-picture DOCUMENT LAYER FILE L T R B [--fit] -o OUT  place a picture in a new frame "
     "on the layer and save a copy",
     runPlacePicture}};

} // namespace
