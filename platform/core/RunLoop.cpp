/*
 * Drives timers and the main operation queue from a nanosecond clock that is either virtual or
 * follows the steady clock. A run repeats three steps: fire what is due, look for the next fire
 * date in the mode, and move or sleep the clock up to it. Timers enter through addTimer and leave
 * when Timer::invalidate calls remove. No state here is locked, and callbacks may start nested
 * runs, so the passes work on copies of the timer list.
 */
#include "platform/core/RunLoop.h"

#include "platform/core/MainOperationQueue.h"
#include "platform/core/Timer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

namespace plat {

namespace {

int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Seconds to clock nanoseconds; huge or infinite limits saturate instead of overflowing.
int64_t limitToNs(double seconds) {
    constexpr double kMax = 9.0e9;
    // Written as a negation so that NaN also counts as no limit. The bound keeps the product at or
    // below 9.0e18, under the INT64_MAX of about 9.22e18.
    if (!(seconds < kMax)) {
        return INT64_MAX;
    }
    if (!(seconds > 0)) {
        return 0;
    }
    return static_cast<int64_t>(seconds * 1e9);
}

constexpr std::string_view kCommonMembers[] = {RunLoop::kDefaultMode, RunLoop::kModalPanelMode,
                                               RunLoop::kEventTrackingMode};

} // namespace

RunLoop& RunLoop::main() {
    static RunLoop loop;
    return loop;
}

RunLoop::RunLoop() = default;

RunLoop::ModeScope::ModeScope(RunLoop& loop, std::string_view mode) : loop_(loop) {
    loop_.modeStack_.emplace_back(mode);
}

// Pops whatever mode is on top, so scopes must end in the reverse order of their creation.
RunLoop::ModeScope::~ModeScope() {
    loop_.modeStack_.pop_back();
}

int64_t RunLoop::nowNs() const {
    if (realTime_) {
        // If real time was switched on at virtual second 5, the offset is 5 s, and two real
        // seconds later the clock reads 7 s.
        return steadyNs() - realStartNs_ + realOffsetNs_;
    }
    return virtualNs_;
}

double RunLoop::now() const {
    return static_cast<double>(nowNs()) / 1e9;
}

void RunLoop::setRealTime(bool on) {
    if (on == realTime_) {
        return;
    }
    // The clock stays continuous across the switch, so fire dates keep their meaning.
    if (on) {
        realOffsetNs_ = virtualNs_;
        realStartNs_ = steadyNs();
    } else {
        // Read while the flag is still on, since nowNs() chooses its clock by it; that is why the
        // flag is set last.
        virtualNs_ = nowNs();
    }
    realTime_ = on;
}

void RunLoop::advanceClock(double seconds) {
    if (!(seconds > 0)) {
        return;
    }
    const int64_t ns = limitToNs(seconds);
    if (realTime_) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
    } else {
        virtualNs_ += ns;
    }
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer, std::string_view mode) {
    if (!timer || !timer->isValid()) {
        return;
    }
    if (mode == kCommonModes) {
        for (auto m : kCommonMembers) {
            timer->modes_.emplace(m);
        }
    } else {
        timer->modes_.emplace(mode);
    }
    // A timer is listed once however many modes it has, so adding it again only widens its modes
    // and it still fires once a pass.
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) {
        timers_.push_back(timer);
    }
}

std::string RunLoop::currentMode() const {
    return modeStack_.empty() ? std::string(kDefaultMode) : modeStack_.back();
}

void RunLoop::remove(const Timer* timer) {
    std::erase_if(timers_, [timer](const auto& t) { return t.get() == timer; });
}

// The shared pointers keep the timers alive while callbacks add or remove entries in the loop's
// own list.
std::vector<std::shared_ptr<Timer>> RunLoop::timersIn(std::string_view mode) const {
    std::vector<std::shared_ptr<Timer>> found;
    for (const auto& t : timers_) {
        if (t->isValid() && t->modes_.count(std::string(mode)) != 0) {
            found.push_back(t);
        }
    }
    return found;
}

size_t RunLoop::fireDueTimers(std::string_view mode) {
    // The main operation queue is served in every mode, before the timers.
    size_t fired = MainOperationQueue::shared().runPendingOperations();
    // Read after the operations have run, so a timer they add with a zero interval is due in this
    // same pass. Timers added by the callbacks below wait for the next pass.
    const int64_t now = nowNs();
    auto due = timersIn(mode);
    std::erase_if(due, [now](const auto& t) { return t->firing_ || t->fireDateNs_ > now; });
    // Timers with equal dates keep the order in which they were added.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a->fireDateNs_ < b->fireDateNs_; });
    for (const auto& timer : due) {
        // An earlier callback may have invalidated it, or be running it in an outer loop.
        if (!timer->isValid() || timer->firing_) {
            continue;
        }
        const int64_t scheduledAt = timer->fireDateNs_;
        timer->fire();
        ++fired;
        // A changed date means the callback set its own next one, which is then left alone.
        if (timer->isValid() && timer->repeats_ && timer->fireDateNs_ == scheduledAt) {
            // The next date on the timer's own grid after now: ticks missed while the callback
            // ran (a nested modal loop moves the clock) are skipped, not fired in a burst.
            const auto step = std::max<int64_t>(1, static_cast<int64_t>(timer->interval_ * 1e9));
            const int64_t after = nowNs();
            int64_t next = scheduledAt + step;
            // With a step of 100 ms, a tick scheduled at 1000 ms and a clock now at 1350 ms, 350 /
            // 100 + 1 = 4 steps give 1400 ms. At exactly 1300 ms the result is also 1400 ms, so
            // the next date is strictly later than now.
            if (next <= after) {
                next = scheduledAt + ((after - scheduledAt) / step + 1) * step;
            }
            timer->fireDateNs_ = next;
        }
    }
    return fired;
}

std::optional<int64_t> RunLoop::nextFireNs(std::string_view mode) const {
    std::optional<int64_t> earliest;
    for (const auto& t : timersIn(mode)) {
        // A timer inside its own callback cannot fire, so a nested run that waited for its past
        // date would spin without progress.
        if (!t->firing_ && (!earliest || t->fireDateNs_ < *earliest)) {
            earliest = t->fireDateNs_;
        }
    }
    return earliest;
}

std::optional<double> RunLoop::nextFireDate(std::string_view mode) const {
    auto earliest = nextFireNs(mode);
    if (!earliest) {
        return std::nullopt;
    }
    return static_cast<double>(*earliest) / 1e9;
}

// The limit is a point on the clock, not a duration. At 3 s with a limit of 5 s, a timer at 4 s
// moves the clock to 4 s and answers true; one at 7 s moves it to 5 s and answers false. A timer
// exactly at the limit counts as due.
bool RunLoop::waitForNextTimer(std::string_view mode, double limit) {
    const int64_t limitNs = limitToNs(limit);
    const auto next = nextFireNs(mode);
    const int64_t now = nowNs();
    int64_t target = limitNs;
    bool due = false;
    if (next) {
        const int64_t nextNs = *next;
        if (nextNs <= limitNs) {
            target = nextNs;
            due = true;
        }
    }
    if (!due && limitNs == INT64_MAX) {
        return false; // nothing to wait for, and no end to wait until
    }
    // An overdue timer or a past limit leaves the clock where it is; it never runs backwards here.
    if (target > now) {
        if (realTime_) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(target - now));
        } else {
            virtualNs_ = target;
        }
    }
    return due;
}

RunLoop::RunResult RunLoop::runMode(std::string_view mode, double limit,
                                    bool returnAfterSourceHandled) {
    ModeScope scope(*this, mode);
    for (;;) {
        // Firing comes before any check of the limit, so a run whose limit has already passed
        // still serves what is due once.
        if (fireDueTimers(mode) > 0 && returnAfterSourceHandled) {
            return RunResult::kHandledSource;
        }
        // Only timers keep a run going. A nested run whose sole timer is the one that started it
        // finishes here.
        if (!nextFireDate(mode)) {
            return RunResult::kFinished;
        }
        if (!waitForNextTimer(mode, limit)) {
            return RunResult::kTimedOut;
        }
    }
}

size_t RunLoop::timerCount() const {
    return timers_.size();
}

void RunLoop::resetForTesting() {
    // Iterates over a copy because invalidate() erases the timer from timers_.
    auto all = timers_;
    for (const auto& t : all) {
        t->invalidate();
    }
    timers_.clear();
    virtualNs_ = 0;
    realTime_ = false;
}

} // namespace plat
