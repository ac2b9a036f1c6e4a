/*
 * Rethrows the exception being handled to recover its type; with none active, the bare throw calls
 * std::terminate.
 */
#include "pdf/detail/pdfAlert.h"

#include "foundation/alerts.h"

#include <exception>

namespace qv::detail {

void showCurrentExceptionAlert() {
    try {
        throw;
    } catch (const std::exception& e) {
        msgBox(e);
    } catch (...) {
        showVerbatim("unknown error");
    }
}

} // namespace qv::detail
