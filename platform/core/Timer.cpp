/*
 * Holds a callback with its fire date on the main run loop's clock, and the flags that say whether
 * it may run. The run loop picks due timers, calls fire and moves a repeating timer's date on;
 * fire itself only runs the callback and retires a one-shot timer. Invalidation takes the timer
 * out of the main run loop.
 */
#include "platform/core/Timer.h"

#include "platform/core/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

int64_t toNs(double seconds) {
    // Zero, negative and NaN all become 0.
    if (!(seconds > 0)) {
        return 0;
    }
    // About 292 years of nanoseconds; anything longer means "never" and stays representable.
    constexpr double kMaxSeconds = 9.0e9;
    return static_cast<int64_t>(std::llround(std::min(seconds, kMaxSeconds) * 1e9));
}

} // namespace

Timer::Timer(Key, double interval, bool repeats, Callback callback)
    : interval_(repeats ? std::max(interval, kMinimumRepeatInterval) : std::max(interval, 0.0)),
      repeats_(repeats), callback_(std::move(callback)) {
    // Counted from construction, not from the later addTimer call.
    fireDateNs_ = RunLoop::main().nowNs() + toNs(interval_);
}

std::shared_ptr<Timer> Timer::create(double interval, bool repeats, Callback callback) {
    return std::make_shared<Timer>(Key(), interval, repeats, std::move(callback));
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback) {
    auto timer = create(interval, repeats, std::move(callback));
    RunLoop::main().addTimer(timer, RunLoop::kDefaultMode);
    return timer;
}

double Timer::fireDate() const {
    return static_cast<double>(fireDateNs_) / 1e9;
}

void Timer::setFireDate(double seconds) {
    fireDateNs_ = toNs(seconds);
}

void Timer::invalidate() {
    if (!valid_) {
        return;
    }
    valid_ = false;
    // The callback may hold the last reference to whatever invalidated us; drop it only when it
    // is not running.
    if (!firing_) {
        callback_ = nullptr;
    }
    // Comes last, because the run loop may hold the last reference and erasing it then destroys
    // this timer.
    RunLoop::main().remove(this);
}

void Timer::fire() {
    if (!valid_ || firing_ || !callback_) {
        return;
    }
    // Keeps the timer alive if the callback invalidates it. Declared before the guard, so the
    // guard's destructor still has a timer to work on.
    auto self = shared_from_this();
    struct Firing {
        Timer& timer;
        explicit Firing(Timer& t) : timer(t) { timer.firing_ = true; }
        // Runs even when the callback throws, and releases the callback that invalidate() had to
        // keep while it was running.
        ~Firing() {
            timer.firing_ = false;
            if (!timer.valid_) {
                timer.callback_ = nullptr;
            }
        }
    } guard(*this);
    callback_(*this);
    if (!repeats_) {
        invalidate();
    }
}

} // namespace plat
