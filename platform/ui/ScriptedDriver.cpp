#include "platform/ui/ScriptedDriver.h"

namespace plat {

ScriptedDriver::~ScriptedDriver() {
    verifyDone();
}

ScriptedDriver& ScriptedDriver::expectAlert(AlertButton answer, std::string match) {
    steps_.push_back(Step{StepKind::kAlert, std::move(match), answer});
    return *this;
}

void ScriptedDriver::verifyDone() {
    while (!steps_.empty()) {
        const Step step = steps_.front();
        steps_.pop_front();
        fail("scripted step never happened: " + describe(step));
    }
}

AlertButton ScriptedDriver::answerAlert(const AlertRequest& request) {
    const std::string shown = request.key ? "alert [" + *request.key + "] " + request.message
                                          : "alert " + request.message;
    if (steps_.empty() || steps_.front().kind != StepKind::kAlert) {
        fail("unexpected " + shown);
        return AlertButton::kFirst;
    }
    const Step step = steps_.front();
    steps_.pop_front();
    const bool matches = step.match.empty() || (request.key && *request.key == step.match) ||
                         request.message.find(step.match) != std::string::npos;
    if (!matches) {
        fail("expected " + describe(step) + ", got " + shown);
        return AlertButton::kFirst;
    }
    return step.answer;
}

void ScriptedDriver::fail(const std::string& what) {
    transcript().recordError(what);
    if (onFailure_) {
        onFailure_(what);
    }
}

std::string ScriptedDriver::describe(const Step& step) {
    switch (step.kind) {
    case StepKind::kAlert:
        return "alert matching \"" + step.match + "\"";
    }
    return "?";
}

} // namespace plat
