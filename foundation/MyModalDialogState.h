#pragma once

namespace qv {

// Held around every modal loop of the plug-in: the host's cursor tracking is suspended for the
// guard's lifetime.
class MyModalDialogState {
public:
    MyModalDialogState();
    ~MyModalDialogState();
    MyModalDialogState(const MyModalDialogState&) = delete;
    MyModalDialogState& operator=(const MyModalDialogState&) = delete;
};

} // namespace qv
