#pragma once

#include "platform/ui/Driver.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

namespace plat {

// A strict driver for tests: it answers only what its script expects, in order. Anything else
// (an alert nobody scripted, one that does not match the next step, steps left over at the end)
// is a failure: recorded as an error in the transcript and passed to the failure handler, which
// a test points at its framework. An unexpected alert still gets the default button, so a
// failing test ends instead of hanging.
class ScriptedDriver : public Driver {
public:
    using FailureHandler = std::function<void(const std::string& what)>;

    ScriptedDriver() = default;
    ~ScriptedDriver() override;

    void setFailureHandler(FailureHandler handler) { onFailure_ = std::move(handler); }

    // The next UI must be an alert whose string-table key is `match`, or whose message contains
    // it (an empty match accepts any alert); it is answered with `answer`.
    ScriptedDriver& expectAlert(AlertButton answer, std::string match = {});

    std::size_t pendingSteps() const { return steps_.size(); }
    // Reports every step still waiting as a failure and drops it.
    void verifyDone();

protected:
    // Driver:
    AlertButton answerAlert(const AlertRequest& request) override;

    void fail(const std::string& what);

private:
    enum class StepKind { kAlert };
    struct Step {
        StepKind kind = StepKind::kAlert;
        std::string match;
        AlertButton answer = AlertButton::kFirst;
    };
    static std::string describe(const Step& step);

    std::deque<Step> steps_;
    FailureHandler onFailure_;
};

} // namespace plat
