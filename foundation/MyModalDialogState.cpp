/*
 * Ties suspending and resuming the cursor tracking to one object's constructor and destructor.
 */
#include "foundation/MyModalDialogState.h"

#include "foundation/nibDialogs.h"

namespace qv {

MyModalDialogState::MyModalDialogState() {
    suspendCursorTracking();
}

MyModalDialogState::~MyModalDialogState() {
    resumeCursorTracking();
}

} // namespace qv
