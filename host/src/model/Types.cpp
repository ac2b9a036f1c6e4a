#include "host/Types.h"

namespace host {

namespace {
// One per thread: setup providers process commands on the export thread while the main
// thread goes on, and a code written there must not overwrite the one the main thread is
// about to read after its own command.
thread_local ErrorCode tGlobalErrorCode = kSuccess;
} // namespace

ErrorCode GetGlobalErrorCode() {
    return tGlobalErrorCode;
}
void SetGlobalErrorCode(ErrorCode code) {
    tGlobalErrorCode = code;
}
void ClearGlobalErrorCode() {
    tGlobalErrorCode = kSuccess;
}

} // namespace host
