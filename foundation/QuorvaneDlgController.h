#pragma once

#include "foundation/ControlProperties.h"
#include "foundation/TeDlgProtocol.h"
#include "platform/core/Value.h"
#include "platform/ui/NibOwner.h"
#include "platform/ui/WindowDelegate.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace plat {
class Control;
class Panel;
class ProgressIndicator;
class UiObject;
class Window;
} // namespace plat

namespace qv {

// The one controller of every nib dialog: the nib's owner, the delegate of its panel and the
// keeper of the per-tag control records. A caller never subclasses it; it names the nib and
// hands over plain procedures. A controller serves one run. It holds the nib's panel, so the
// panel lives as long as the controller. Main thread only.
class QuorvaneDlgController : public plat::NibOwner,
                              public plat::WindowDelegate,
                              public TeDlgProtocol,
                              public std::enable_shared_from_this<QuorvaneDlgController> {
public:
    QuorvaneDlgController();
    ~QuorvaneDlgController() override;

    const std::shared_ptr<plat::Panel>& panel() const { return _panel; }
    void setPanel(std::shared_ptr<plat::Panel> panel) { _panel = std::move(panel); }
    const std::string& title() const { return _title; }
    void setTitle(std::string title) { _title = std::move(title); }
    std::shared_ptr<plat::ProgressIndicator> progressBar() const { return _progressBar.lock(); }
    void setProgressBar(const std::shared_ptr<plat::ProgressIndicator>& bar) { _progressBar = bar; }
    const std::string& labelStr() const { return _labelStr; }
    void setLabelStr(std::string label) { _labelStr = std::move(label); }
    // The index of the next item of a progress run.
    long pos() const { return _pos; }

    // NibOwner:
    void awakeFromNib() override;

    // Makes the controller the panel's delegate when it has none, wires Cancel (tag 2: the
    // cancel action and Escape) and OK (tag 1: doControl: and the default button).
    void setupModalDialog();
    // The modal run: 1 OK, 2 cancelled (also a nib that does not load or has no panel), or the
    // code a procedure passed to quitModalDialog. The panel is closed on every way out.
    long runModal(std::string_view nibName, DlgProcPtr dlgProc, void* userData);
    // Loads and shows the panel without running it; nil when the nib does not load. The panel
    // keeps this controller until it closes.
    std::shared_ptr<plat::Panel> runModeless(std::string_view nibName, DlgProcPtr setupDlgProc,
                                             DlgProcPtr closeDlgProc, void* userData);
    // The progress run over the items with the nib "Progress": 1 when every item was handed to
    // the procedure, else 0.
    long runModal(const plat::Value& items, ProgressProcPtr progressProc, void* userData);

    // The stored record of the tag; when none is stored, all zero but valid = 1.
    ControlProperties controlPropertiesForItem(long tag) const;
    void setControlPropertiesForItem(long tag, const ControlProperties& properties);

    // TeDlgProtocol:
    ControlProperties controlPropertiesForControl(const plat::Control& control) const override;
    void setControlPropertiesForControl(const plat::Control& control,
                                        const ControlProperties& properties) override;
    void setControlHandler(plat::Control& control, ControlProcPtr controlProc,
                           void* userData) override;

    // The actions of wired controls.
    void doControl(plat::UiObject& sender);
    void doCancelBtn(plat::UiObject& sender);

    // WindowDelegate:
    void windowWillClose(plat::Window& window) override;

private:
    std::shared_ptr<plat::Panel> _panel; // the nib's panel, kept for the run
    std::string _title;
    std::map<std::string, ControlProperties> _props; // decimal text of the tag -> its record
    DlgProcPtr _closeDlgProc = nullptr;
    std::weak_ptr<plat::ProgressIndicator> _progressBar; // the panel's view tree keeps it
    std::string _labelStr;
    plat::Value _items;
    ProgressProcPtr _progressProc = nullptr;
    long _pos = 0;
    void* _userData = nullptr;
};

} // namespace qv
