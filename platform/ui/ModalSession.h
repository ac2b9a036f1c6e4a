#pragma once

#include <memory>

namespace plat {

class Window;

// Modal run responses.
inline constexpr long kModalResponseStop = -1000;
inline constexpr long kModalResponseAbort = -1001;
inline constexpr long kModalResponseContinue = -1002;

// One modal run for a window, from its beginning to its end: the application keeps a stack
// of them; stop and abort end the innermost.
class ModalSession {
public:
    explicit ModalSession(std::shared_ptr<Window> window) : window_(std::move(window)) {}

    Window& window() const { return *window_; }
    bool isStopped() const { return response_ != kModalResponseContinue; }
    long response() const { return response_; }
    void stopWith(long response) { response_ = response; }
    // How often a driver acted in this run; drivers use it to escalate (Escape, then abort).
    long driverSteps() const { return driverSteps_; }
    void countDriverStep() { ++driverSteps_; }

private:
    std::shared_ptr<Window> window_; // held for the run, so a close cannot free it under the loop
    long response_ = kModalResponseContinue;
    long driverSteps_ = 0;
};

} // namespace plat
