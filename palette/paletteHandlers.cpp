#include "palette/paletteHandlers.h"

namespace qv {

int startEventHandler() {
    return 0;
}

int stopEventHandler() {
    return 0;
}

void startDrawHandler() {}

void stopDrawHandler() {}

} // namespace qv
