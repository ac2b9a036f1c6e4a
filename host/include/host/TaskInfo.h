#pragma once

#include "host/PMString.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

// A task that runs on its own thread (or at once, in synchronous mode) and is waited on.
// States: 0 pending, 1 running, 2 done, 3 failed.
class TaskInfo {
public:
    enum State : int32_t { kPending = 0, kRunning = 1, kDone = 2, kFailed = 3 };
    // The work answers its final state and may add alert messages.
    using Work = std::function<State(TaskInfo&)>;

    TaskInfo() = default;
    // Waits for a task still running.
    ~TaskInfo();
    TaskInfo(const TaskInfo&) = delete;
    TaskInfo& operator=(const TaskInfo&) = delete;

    int32_t GetCurrentState() const;
    // Blocks until the task has finished; its final state (kPending when none was started).
    int32_t WaitForTask();
    std::vector<PMString> GetAlertMessages() const;

    // Starts the work after any earlier task of this object has finished.
    void Start(Work work, bool synchronous = false);
    // A task that cannot start: failed at once with the message.
    void Fail(const PMString& message);
    void AddAlertMessage(const PMString& message);

private:
    void run(const Work& work);

    mutable std::mutex mutex_;
    std::condition_variable finished_;
    State state_ = kPending;
    std::vector<PMString> alerts_;
    std::thread thread_;
};

} // namespace host
