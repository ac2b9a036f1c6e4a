#pragma once

#include "palette/pdfRoute.h"

#include <cstdint>
#include <vector>

// The merge run from the palette's run button to a route: the checks, the text-frame fill, the
// run settings and the batches. Methods of the palette controller; main thread only.
namespace qv {

// The batches of a run: from startNr0 (records before the first copy) batches of at most
// batchSize copies until copies are used up, each starting step records per copy after the one
// before. Empty for no copies or a batch size below 1; the batches stop where the next start
// would leave 64 bits.
std::vector<RunBatch> batchesForRun(std::int64_t startNr0, std::int64_t copies,
                                    std::int64_t batchSize, std::int64_t step);

} // namespace qv
