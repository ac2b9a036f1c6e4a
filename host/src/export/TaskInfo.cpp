/*
 * Runs one piece of work on its own thread or the caller's and records its state and alerts under
 * a mutex. Start resets both, run stores the outcome, and every new start, failure or destruction
 * first waits for the previous thread.
 */
#include "host/TaskInfo.h"

#include "faults.h"

#include <exception>

namespace host {

// The thread uses this object, so it must end first.
TaskInfo::~TaskInfo() {
    WaitForTask();
}

int32_t TaskInfo::GetCurrentState() const {
    std::lock_guard lock(mutex_);
    return state_;
}

int32_t TaskInfo::WaitForTask() {
    // A thread cannot join itself, so a call from inside the work returns the current state at
    // once. The mutex is not held while joining, because the work needs it to finish.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
    return GetCurrentState();
}

std::vector<PMString> TaskInfo::GetAlertMessages() const {
    std::lock_guard lock(mutex_);
    return alerts_;
}

void TaskInfo::AddAlertMessage(const PMString& message) {
    std::lock_guard lock(mutex_);
    alerts_.push_back(message);
}

void TaskInfo::Fail(const PMString& message) {
    // Waits first, or the ending work could overwrite kFailed.
    WaitForTask();
    std::lock_guard lock(mutex_);
    alerts_ = {message};
    state_ = kFailed;
}

void TaskInfo::Start(Work work, bool synchronous) {
    WaitForTask();
    {
        std::lock_guard lock(mutex_);
        alerts_.clear();
        state_ = kRunning;
    }
    if (synchronous) {
        run(work);
        return;
    }
    try {
        thread_ = std::thread([this, w = std::move(work)] { run(w); });
    } catch (const std::exception&) {
        Fail(PMString(u"The export thread could not be started."));
    }
}

void TaskInfo::run(const Work& work) {
    State result = kFailed;
    try {
        result = work(*this);
    } catch (const std::exception& e) {
        AddAlertMessage(PMString::fromUtf8(e.what()));
        result = kFailed;
    } catch (...) {
        // Plug-in code runs in the work; anything else it throws would end the process on
        // the export thread.
        AddAlertMessage(PMString(u"The task failed with an unknown error."));
        result = kFailed;
    }
    const int32_t forced = testing::faults().taskState;
    if (forced >= kPending && forced <= kFailed) {
        result = static_cast<State>(forced);
    }
    // Set last, so whoever sees the final state also finds the alerts.
    std::lock_guard lock(mutex_);
    state_ = result;
}

} // namespace host
