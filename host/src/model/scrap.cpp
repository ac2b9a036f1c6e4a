#include "host/ISelectionManager.h"

namespace host {

bool ISelectionManager::CanCut() const {
    return false;
}

ErrorCode ISelectionManager::Cut() {
    return kFailure;
}

bool ISelectionManager::CanPaste() const {
    return false;
}

ErrorCode ISelectionManager::Paste() {
    return kFailure;
}

} // namespace host
