#pragma once

#include "platform/pdf/streamDecoders.h"

#include <cstddef>
#include <functional>

namespace qv {

// Caps on what reading one PDF file may cost; tests shrink them.
struct PDFReadLimits {
    // Containers nested below the Catalog. The walk keeps its own stack, so this bounds only
    // hostile nesting; outline and bead chains (each /Next one level down) stay well inside.
    std::size_t maxDepth = 200'000;
    // Objects made from one file: a couple of gigabytes of model, far above real documents.
    std::size_t maxObjects = 10'000'000;
    // Levels of /Pages nodes; real page trees are a handful deep.
    std::size_t maxPageTreeDepth = 1'000;
    // What one stream may decode to.
    plat::DecodeLimits decode;
    // What all streams of the file together may decode to: the model keeps every stream's
    // data in memory.
    std::size_t maxTotalDecodedBytes = std::size_t{4} << 30;
    // Streams keep the bytes the file holds until someone asks for their data (copies and
    // joins that pass them through); the limits above still hold when they are decoded.
    bool decodeOnDemand = false;
    // Containers of a load that the parser keeps whole until the load ends; past this many it
    // drops each one once its model is built, so a large file is not held twice. A small file
    // (a join's chunk) goes with its parser in one piece, cheaper than object by object.
    std::size_t maxParsedKept = 4096;
    // Runs at the start of each stream's decoding task with the task's number.
    std::function<void(std::size_t)> decodeHookForTesting;
};

} // namespace qv
