#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Timer;

// The process's one run loop. Its clock is virtual by default: time moves only when the loop
// waits for its next timer or someone advances it, so runs are deterministic and never sleep.
// With real time on, the clock follows the steady clock and waiting sleeps.
// Main thread only.
class RunLoop {
public:
    static constexpr std::string_view kDefaultMode = "default";
    static constexpr std::string_view kModalPanelMode = "modalPanel";
    static constexpr std::string_view kEventTrackingMode = "eventTracking";
    // Adding a timer in the common modes adds it to each of the three above.
    static constexpr std::string_view kCommonModes = "common";

    enum class RunResult {
        kFinished,      // no valid timer left in the mode: nothing to wait for
        kTimedOut,      // the limit was reached
        kHandledSource, // returned after firing (only when asked to)
    };

    static RunLoop& main();

    // Marks a run in the mode for its lifetime (currentMode() answers it).
    class ModeScope {
    public:
        ModeScope(RunLoop& loop, std::string_view mode);
        ~ModeScope();
        ModeScope(const ModeScope&) = delete;
        ModeScope& operator=(const ModeScope&) = delete;

    private:
        RunLoop& loop_;
    };

    RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Seconds since the loop's start.
    double now() const;
    int64_t nowNs() const;
    bool realTime() const { return realTime_; }
    void setRealTime(bool on);
    // Moves the virtual clock forward; in real time it sleeps instead.
    void advanceClock(double seconds);

    void addTimer(const std::shared_ptr<Timer>& timer, std::string_view mode);
    // The mode that the innermost run is in; the default mode outside any run.
    std::string currentMode() const;

    // Runs the main operation queue's pending operations, then fires, once each, the valid
    // timers of the mode whose fire date has come. Returns how many operations and timers ran.
    size_t fireDueTimers(std::string_view mode);
    // The earliest fire date among the mode's valid timers that are not running their callback.
    std::optional<double> nextFireDate(std::string_view mode) const;
    // Waits (virtually or really) until the mode's next timer is due, but not beyond the limit.
    // False when no timer is due before the limit (the clock then stands at the limit).
    bool waitForNextTimer(std::string_view mode, double limit);
    // Fires due timers and waits for the next ones until `limit` (seconds on the clock; a
    // limit beyond the clock's range means no limit).
    RunResult runMode(std::string_view mode, double limit, bool returnAfterSourceHandled);

    size_t timerCount() const;
    // Invalidates every timer and sets the virtual clock back to 0.
    void resetForTesting();

private:
    friend class Timer;
    void remove(const Timer* timer);
    std::optional<int64_t> nextFireNs(std::string_view mode) const;
    std::vector<std::shared_ptr<Timer>> timersIn(std::string_view mode) const;

    bool realTime_ = false;
    int64_t virtualNs_ = 0;
    int64_t realStartNs_ = 0;
    int64_t realOffsetNs_ = 0;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::vector<std::string> modeStack_;
};

} // namespace plat
