/*
 * Brings up what the palette depends on, then the palette, and takes it down again. Start-up is
 * one guarded sequence: the first step that throws skips the rest and ends in an alert instead of
 * reaching the host.
 */
#include "palette/MyStartupShutdown.h"

#include "foundation/CPrefs.h"
#include "foundation/alerts.h"
#include "foundation/strings.h"
#include "host/Application.h"
#include "host/PlugIn.h"
#include "host/PlugInList.h"
#include "palette/QuorvanePanel.h"
#include "palette/QuorvanePanelController.h"
#include "platform/core/Bundle.h"

#include <exception>
#include <memory>

namespace qv {

namespace {

constexpr const char* kPrefsFolder = "Tessivar/qvhost";
constexpr unsigned long kUserDomain = 1;
constexpr long kAutomaticLanguage = -1;

} // namespace

void MyStartupShutdown::Startup() {
    try {
        const std::string bundlePath =
            host::GetApplication().plugInList().GetBundlePath(host::gPlugIn.GetPluginID());
        setupCocoa(bundlePath.empty() ? nullptr : plat::Bundle::atPath(bundlePath));
        // Must come before setupPanelController, which reads gPrefs and opens nothing while it is
        // null.
        gPrefs = std::make_unique<CPrefs>();
        gPrefs->setup(std::string(kPrefsFolder), kProductName, kUserDomain);
        setupStrings(kAutomaticLanguage);
        // Before the palette can open: its nib names the class.
        QuorvanePanel::registerNibClass();
        setupPanelController();
    } catch (const std::exception& e) {
        msgBox(e);
    }
}

void MyStartupShutdown::Shutdown() {
    try {
        QuorvanePanelController::Class::shutDown();
    } catch (const std::exception& e) {
        // The failure ends here, so the window class below is unregistered even when closing or
        // saving throws.
        msgBox(e);
    }
    // The factory is this library's code, which the host unloads next.
    QuorvanePanel::unregisterNibClass();
}

} // namespace qv
