/*
 * Answers alerts and modal dialogs from a fixed policy, and writes alert texts and a progress line
 * to a stream. An alert's key picks its button; a modal step draws progress, fills and confirms
 * the run settings, or cancels a dialog it does not know. Reasons for failure go through refuse,
 * and modalStep reads the collected list so that a general reason does not follow a specific one.
 * The progress line stays open between steps, so it is ended before an alert prints and on
 * destruction.
 */
#include "platform/ui/PolicyDriver.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlRef.h"
#include "platform/ui/ModalSession.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/detail/modalAnswers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plat {

namespace {

constexpr char kRunSettings[] = "ActionData";
constexpr long kOK = 1;
constexpr long kCancel = 2;

// Null when the window has no content view, the tag finds nothing, or the control found is not a
// T; the helpers below report each of these as false.
template <class T>
T* controlWithTag(Window& window, long tag) {
    View* root = window.contentView();
    return root == nullptr ? nullptr : dynamic_cast<T*>(ControlRef(tag).find(*root));
}

bool setSwitch(Window& window, long tag, bool on) {
    auto* button = controlWithTag<Button>(window, tag);
    if (button == nullptr) {
        return false;
    }
    // Clicks only when the state differs from the wanted one, since a click on a switch that is
    // already right would change it.
    return button->state() == (on ? 1 : 0) || button->performClick();
}

bool typeInto(Window& window, long tag, const std::string& text) {
    auto* field = controlWithTag<TextField>(window, tag);
    return field != nullptr && field->typeText(text);
}

bool chooseIndex(Window& window, long tag, long index) {
    auto* popUp = controlWithTag<PopUpButton>(window, tag);
    return popUp != nullptr && popUp->chooseItemAtIndex(index);
}

// False when the pop-up has no item of that title.
bool chooseTitle(Window& window, long tag, const std::string& title) {
    auto* popUp = controlWithTag<PopUpButton>(window, tag);
    if (popUp == nullptr) {
        return false;
    }
    const long index = popUp->indexOfItemWithTitle(title);
    return index >= 0 && popUp->chooseItemAtIndex(index);
}

bool click(Window& window, long tag) {
    auto* button = controlWithTag<Button>(window, tag);
    return button != nullptr && button->performClick();
}

// Depth first, parents before their children; the view passed in is not tested itself.
const ProgressIndicator* progressIn(const View& view) {
    for (const auto& v : view.subviews()) {
        if (const auto* bar = dynamic_cast<const ProgressIndicator*>(v.get())) {
            return bar;
        }
        if (const ProgressIndicator* bar = progressIn(*v)) {
            return bar;
        }
    }
    return nullptr;
}

// Walks in the same order as progressIn; the first text field that is not editable counts as the
// label.
const TextField* labelIn(const View& view) {
    for (const auto& v : view.subviews()) {
        if (const auto* field = dynamic_cast<const TextField*>(v.get());
            field != nullptr && !field->isEditable()) {
            return field;
        }
        if (const TextField* field = labelIn(*v)) {
            return field;
        }
    }
    return nullptr;
}

} // namespace

PolicyDriver::PolicyDriver(Policy policy, std::ostream& err, bool progressLine)
    : policy_(std::move(policy)), err_(err), progressLine_(progressLine) {}

PolicyDriver::~PolicyDriver() {
    endProgressLine();
}

void PolicyDriver::refuse(const std::string& why) {
    refusals_.push_back(why);
    transcript().recordError(why);
}

AlertButton PolicyDriver::answerAlert(const AlertRequest& request) {
    endProgressLine();
    err_ << request.message << "\n";
    if (!request.informativeText.empty()) {
        err_ << request.informativeText << "\n";
    }
    const std::string key = request.key.value_or("");
    if (key == "processedErr" || key == "missingPHErr") {
        return policy_.yes ? AlertButton::kFirst : AlertButton::kSecond;
    }
    if (key == "oversetErr" || key == "missingImgErr") {
        // Remembered apart from the refusals: stopping here is not recorded as an error.
        stoppedAtReport_ = true;
        return AlertButton::kSecond;
    }
    if (key == "tooManyPages") {
        refuse("the run makes too many pages for a document");
    }
    // Reached for keys not handled above as well as for tooManyPages, which differs only in
    // leaving a refusal.
    return AlertButton::kFirst;
}

bool PolicyDriver::modalStep(ModalSession& session) {
    Window& window = session.window();
    // Tested before the identifier, so a window holding a progress indicator is only drawn, never
    // filled or cancelled, and no driver step is counted for it.
    if (window.contentView() != nullptr && progressIn(*window.contentView()) != nullptr) {
        showProgress(window);
        return false;
    }
    if (window.identifier() == kRunSettings) {
        session.countDriverStep();
        // The first step fills and confirms; a dialog still open after that refused the
        // settings (its alert said why), so it is cancelled.
        if (session.driverSteps() == 1 && fillRunSettings(window) && click(window, kOK)) {
            return true;
        }
        // fillRunSettings may already have given the exact reason, such as a preset that is not
        // offered; then this general one is left out.
        if (refusals_.empty()) {
            refuse("the run settings were not accepted");
        }
        // Without a cancel button that takes the click, the modal run is aborted so that it still
        // ends.
        if (!click(window, kCancel)) {
            Application::shared().abortModal();
        }
        return true;
    }
    // Reported only before any driver step is counted, so later steps of the session do not repeat
    // it.
    if (session.driverSteps() == 0) {
        refuse("unexpected dialog \"" + window.title() + "\"");
    }
    return detail::cancelModalWindow(*this, session);
}

// A policy value that is not set leaves its control as the dialog has it. Each helper call stands
// before "&& ok", so the remaining controls are still set after one fails. A missing preset or
// background title returns at once with its own refusal, which keeps the general one at the end
// from being added.
bool PolicyDriver::fillRunSettings(Window& window) {
    bool ok = true;
    if (policy_.range) {
        ok = typeInto(window, 5, *policy_.range) && ok;
    }
    if (policy_.cutAndStack) {
        ok = setSwitch(window, 15, *policy_.cutAndStack) && ok;
    }
    if (policy_.perCopy) {
        ok = typeInto(window, 6, *policy_.perCopy) && ok;
    }
    // The document setting wins over a preset: it takes the first item of the same pop-up, and the
    // preset is then not looked at.
    if (policy_.document) {
        ok = chooseIndex(window, 11, 0) && ok;
    } else if (policy_.preset && !chooseTitle(window, 11, *policy_.preset)) {
        refuse("the PDF preset \"" + *policy_.preset + "\" is not offered");
        return false;
    }
    if (policy_.background && !chooseTitle(window, 17, *policy_.background)) {
        refuse("the background column \"" + *policy_.background + "\" is not offered");
        return false;
    }
    if (policy_.varDataOnly) {
        ok = setSwitch(window, 12, *policy_.varDataOnly) && ok;
    }
    if (policy_.keepEmptyLines) {
        // This switch has the opposite sense: keepEmptyLines true turns it off, false turns it on.
        ok = setSwitch(window, 14, !*policy_.keepEmptyLines) && ok;
    }
    if (policy_.openPDF) {
        ok = setSwitch(window, 16, *policy_.openPDF) && ok;
    }
    if (policy_.stopOnOverset) {
        // Item 0 stands for stopping and item 1 for going on, here and in the pop-up for missing
        // images.
        ok = chooseIndex(window, 9, *policy_.stopOnOverset ? 0 : 1) && ok;
    }
    if (policy_.stopOnMissingImage) {
        ok = chooseIndex(window, 10, *policy_.stopOnMissingImage ? 0 : 1) && ok;
    }
    if (!ok) {
        refuse("a control of the run settings could not be set");
    }
    return ok;
}

void PolicyDriver::showProgress(Window& window) {
    if (!progressLine_ || window.contentView() == nullptr) {
        return;
    }
    // The window must contain a progress indicator, which modalStep has made sure of before
    // calling; the label may be missing.
    const ProgressIndicator* bar = progressIn(*window.contentView());
    const TextField* label = labelIn(*window.contentView());
    const double span = bar->maxValue() - bar->minValue();
    // With a range of 0 to 200 and a value of 50 the share is 0.25: 7.5 rounds to 8 marks,
    // followed by 22 spaces and "25%". An empty range counts as 0, which avoids dividing by zero,
    // and the clamp keeps both repeat counts from going negative.
    const double share =
        span > 0 ? std::clamp((bar->doubleValue() - bar->minValue()) / span, 0.0, 1.0) : 0.0;
    constexpr int kWidth = 30;
    const int filled = static_cast<int>(std::lround(share * kWidth));
    // Returns to the start of the line and erases it, so a shorter text leaves nothing of the
    // longer one before it.
    std::string line = "\r\033[K";
    line += label != nullptr ? label->stringValue() : std::string();
    line += " [" + std::string(static_cast<std::size_t>(filled), '#') +
            std::string(static_cast<std::size_t>(kWidth - filled), ' ') + "] " +
            std::to_string(static_cast<int>(std::lround(share * 100))) + "%";
    // The line has no newline, so it is flushed by hand; the flag makes endProgressLine add the
    // newline later.
    err_ << line << std::flush;
    progressShown_ = true;
}

void PolicyDriver::endProgressLine() {
    if (progressShown_) {
        err_ << "\n";
        progressShown_ = false;
    }
}

} // namespace plat
