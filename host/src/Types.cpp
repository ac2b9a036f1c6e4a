#include "host/Types.h"

#include <atomic>

namespace host {

namespace {
// Set by commands on the main thread and by the export thread; an atomic keeps reads sane.
std::atomic<ErrorCode> gGlobalErrorCode{kSuccess};
} // namespace

ErrorCode GetGlobalErrorCode() {
    return gGlobalErrorCode.load();
}
void SetGlobalErrorCode(ErrorCode code) {
    gGlobalErrorCode.store(code);
}
void ClearGlobalErrorCode() {
    gGlobalErrorCode.store(kSuccess);
}

} // namespace host
