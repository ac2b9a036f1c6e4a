#pragma once

#include "platform/ui/Window.h"

namespace plat {

// A window for dialogs and palettes: it can float above others and work while a modal run
// for another window goes on.
class Panel : public Window {
public:
    std::string kindName() const override { return "panel"; }

    bool isFloatingPanel() const { return floating_; }
    void setFloatingPanel(bool floating);
    bool worksWhenModal() const { return worksWhenModal_; }
    void setWorksWhenModal(bool works) { worksWhenModal_ = works; }
    bool becomesKeyOnlyIfNeeded() const { return keyOnlyIfNeeded_; }
    void setBecomesKeyOnlyIfNeeded(bool on) { keyOnlyIfNeeded_ = on; }

private:
    bool floating_ = false;
    bool worksWhenModal_ = false;
    bool keyOnlyIfNeeded_ = false;
};

} // namespace plat
