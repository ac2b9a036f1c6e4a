#pragma once

#include "platform/ui/Driver.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace plat {

class View;
class Window;

// Answers a merge run from the command line as its options say, the way a person at the
// screen would: the run's questions from fixed answers, the run settings dialog "ActionData"
// filled control by control and confirmed, progress shown on one line of the error stream.
// Anything it has no answer for is declined (an alert gets its default, a dialog is
// cancelled) and, where that refuses the run, recorded as an error naming it.
class PolicyDriver : public Driver {
public:
    struct Policy {
        bool yes = false; // "processedErr" and "missingPHErr": yes, else no
        // The settings dialog; unset leaves a control as the dialog opened it.
        std::optional<std::string> range;       // tag 5
        std::optional<bool> cutAndStack;        // tag 15
        std::optional<std::string> perCopy;     // tag 6
        std::optional<std::string> preset;      // tag 11 by title
        bool document = false;                  // tag 11 item 0
        std::optional<std::string> background;  // tag 17 by title
        std::optional<bool> varDataOnly;        // tag 12
        std::optional<bool> keepEmptyLines;     // tag 14 off when set
        std::optional<bool> openPDF;            // tag 16
        std::optional<bool> stopOnOverset;      // tag 9: item 0 ask, item 1 go on
        std::optional<bool> stopOnMissingImage; // tag 10
    };

    // err receives the alerts' texts and the progress line; progressLine: err is a terminal.
    PolicyDriver(Policy policy, std::ostream& err, bool progressLine);
    ~PolicyDriver() override;

    // A question about an overset or a missing image was answered no: the run stopped there.
    bool stoppedAtReport() const { return stoppedAtReport_; }
    // Why the driver refused the run, in order ("the PDF preset \"X\" is not offered", ...).
    const std::vector<std::string>& refusals() const { return refusals_; }

protected:
    // Driver:
    AlertButton answerAlert(const AlertRequest& request) override;
    bool modalStep(ModalSession& session) override;

private:
    bool fillRunSettings(Window& window);
    void refuse(const std::string& why);
    void showProgress(Window& window);
    void endProgressLine();

    Policy policy_;
    std::ostream& err_;
    bool progressLine_ = false;
    bool progressShown_ = false;
    bool stoppedAtReport_ = false;
    std::vector<std::string> refusals_;
};

} // namespace plat
