#include "foundation/alerts.h"

#include "platform/core/Workspace.h"
#include "platform/core/systemLog.h"
#include "platform/ui/Alert.h"
#include "platform/ui/sound.h"

#include <filesystem>
#include <vector>

namespace qv {

namespace {

#if defined(QV_MODEL_PLUGIN)
// Alerts may come from any thread there; each keeps its own second text and silence.
thread_local std::optional<std::string> sMsg2;
thread_local bool sSilent = false;
#else
std::optional<std::string> sMsg2;
bool sSilent = false;
#endif

int runAlert(const std::string& message, const std::optional<std::string>& informative,
             const std::optional<std::string>& defaultButton,
             const std::optional<std::string>& alternateButton,
             const std::optional<std::string>& otherButton, const std::optional<std::string>& key) {
    if (sSilent) {
        return 1; // the second text waits for the next alert that is shown
    }
#if defined(QV_MODEL_PLUGIN)
    // The model plug-in has no user interface and no string table, and may be called on the
    // export thread: the alert becomes one system-log line, its key when it has one, and the
    // default button answers.
    (void)informative;
    (void)defaultButton;
    (void)alternateButton;
    (void)otherButton;
    sMsg2.reset();
    plat::systemLog(key.value_or(message));
    return 1;
#else
    setFrontProcess(std::nullopt);
    beep();
    plat::AlertRequest request;
    request.message = message;
    request.informativeText = informative.value_or("");
    if (defaultButton || alternateButton || otherButton) {
        request.buttons.push_back(defaultButton.value_or("OK"));
        if (alternateButton) {
            request.buttons.push_back(*alternateButton);
        }
        if (otherButton) {
            request.buttons.push_back(*otherButton);
        }
    }
    request.iconPath = imageWithPath(pathForResource("Tsvr", "png"));
    request.windowTitle = kProductName;
    request.key = key;
    sMsg2.reset(); // a second text belongs to exactly one alert
    const plat::AlertButton pressed = plat::Alert(std::move(request)).runModal();
    // Without an alternate button, the third title (other) is the second shown.
    const bool hasAlternate = alternateButton.has_value();
    switch (pressed) {
    case plat::AlertButton::kFirst:
        return 1;
    case plat::AlertButton::kSecond:
        return hasAlternate ? 0 : -1;
    case plat::AlertButton::kThird:
        return -1;
    }
    return 1;
#endif
}

} // namespace

int runAlertPanel(const std::optional<std::string>& message,
                  const std::optional<std::string>& informative,
                  const std::optional<std::string>& defaultButton,
                  const std::optional<std::string>& alternateButton,
                  const std::optional<std::string>& otherButton) {
    return runAlert(message.value_or(""), informative, defaultButton, alternateButton, otherButton,
                    std::nullopt);
}

void setMsg2(std::optional<std::string> text) {
    sMsg2 = std::move(text);
}

bool setSilent(bool silent) {
    return std::exchange(sSilent, silent);
}

void setFrontProcess(const std::optional<std::string>& bundleIdentifier) {
    const std::vector<std::string> running = plat::Workspace::shared().runningApplicationPaths(
        bundleIdentifier.value_or(kProductBundleIdentifier));
    if (!running.empty()) {
        plat::Workspace::shared().activateApplication(
            std::filesystem::path(running.front()).stem().string());
    }
}

void beep() {
    plat::beep();
}

namespace detail {

void showMessage(const std::string& message, const std::optional<std::string>& key) {
    runAlert(message, sMsg2, std::nullopt, std::nullopt, std::nullopt, key);
}

void showVerbatim(const std::string& text) {
    showMessage(text, std::nullopt);
}

int ask(const std::string& message, const std::optional<std::string>& key,
        const std::optional<std::string>& defaultButton,
        const std::optional<std::string>& alternateButton,
        const std::optional<std::string>& otherButton) {
    return runAlert(message, sMsg2, defaultButton, alternateButton, otherButton, key);
}

} // namespace detail

void msgBox(const std::exception& exception) {
    detail::showVerbatim(exception.what());
}

void msgBoxWithError(const std::error_code& error) {
    detail::showVerbatim(error.message());
}

bool msgBoxYesNo(const std::string& text) {
    return detail::ask(text, std::nullopt, stringForKey("yes"), stringForKey("no"), std::nullopt) ==
           1;
}

} // namespace qv
