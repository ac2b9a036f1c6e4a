#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace plat {

class RunLoop;

// A one-shot or repeating timer of the run loop. The run loop holds a scheduled timer until it is
// invalidated (or, for a one-shot timer, has fired), so whatever the callback captures lives as
// long as the timer does. A timer never fires again while its own callback runs, even when the
// callback runs a nested modal loop.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    // Repeating intervals below 0.1 ms are raised to it, so a zero interval cannot spin.
    static constexpr double kMinimumRepeatInterval = 0.0001;

    // A timer whose first fire date lies `interval` seconds after now; not yet scheduled.
    static std::shared_ptr<Timer> create(double interval, bool repeats, Callback callback);
    // create() and add to the main run loop in the default mode.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback callback);

    // Only create() makes timers: they must live in a shared_ptr.
    class Key {
        friend class Timer;
        Key() = default;
    };
    Timer(Key, double interval, bool repeats, Callback callback);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    bool isValid() const { return valid_; }
    bool isFiring() const { return firing_; }
    // Seconds on the run loop's clock.
    double fireDate() const;
    void setFireDate(double seconds);
    const std::set<std::string>& modes() const { return modes_; }

    // Stops the timer for good and drops it from the run loop; safe inside its own callback.
    void invalidate();
    // Calls the callback now unless invalid or already running; a one-shot timer is then
    // invalidated. The fire date of a repeating timer is left alone.
    void fire();

private:
    friend class RunLoop;

    double interval_;
    bool repeats_;
    Callback callback_;
    bool valid_ = true;
    bool firing_ = false;
    int64_t fireDateNs_ = 0;
    std::set<std::string> modes_;
};

} // namespace plat
