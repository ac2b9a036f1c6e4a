/*
 * Runs work from timers on the main run loop, either one delayed call or a whole list of items
 * shown in a modal progress panel. A progress run keeps its state in a context on the caller's
 * stack, and the timer's callback works on that context by reference. Each tick takes the next
 * item, moves the bar and calls the procedure, and the ticks end the run by aborting the modal
 * session. Control then returns to the caller, which hides the panel, stops the timer and only
 * after that passes on a stored exception.
 */
#include "foundation/runLoopTimers.h"

#include "foundation/alerts.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressIndicator.h"

#include <cstddef>
#include <exception>
#include <memory>

namespace qv {

namespace {

constexpr double kProgressTick = 0.001;

// What one progress run's ticks share; it lives on the caller's stack for the run.
struct ProgressContext {
    std::size_t next = 0;
    std::size_t count = 0;
    plat::Value items;
    ProgressItemProc procedure = nullptr;
    plat::Panel& panel;
    plat::TextField* field = nullptr;
    plat::ProgressIndicator* bar = nullptr;
    void* userData = nullptr;
    // Set by a tick and rethrown by runProgressWithArray once the modal run is over; empty when no
    // procedure threw.
    std::exception_ptr failure;
};

void progressTick(ProgressContext& context) {
    plat::Application& app = plat::Application::shared();
    // Three items take four ticks: indexes 0, 1 and 2 hand out items, and index 3 aborts the modal
    // run. An empty array aborts at the first tick.
    const std::size_t index = context.next++;
    if (index >= context.count) {
        app.abortModal();
        return;
    }
    if (context.bar != nullptr) {
        context.bar->incrementBy(1);
    }
    // Without a procedure the run still goes through all the items, so the bar moves and the run
    // ends as usual.
    if (context.procedure == nullptr) {
        return;
    }
    try {
        if (!context.procedure(context.items.at(index), context.panel, context.field,
                               context.userData)) {
            app.abortModal();
        }
    } catch (...) {
        // Thrown through the run loop it would leave the modal run and the timer standing.
        context.failure = std::current_exception();
        app.abortModal();
    }
}

} // namespace

void runTimerProc(TimerProc procedure, double delay, void* userData) {
    // The block: the timer's callback holds procedure and user data until the timer is done.
    auto timer =
        plat::Timer::create(delay > 0 ? delay : 0.0, false, [procedure, userData](plat::Timer&) {
            if (procedure == nullptr) {
                return;
            }
            try {
                procedure(userData);
            } catch (const std::exception& e) {
                msgBox(e);
            }
        });
    plat::RunLoop::main().addTimer(timer, plat::RunLoop::kDefaultMode);
}

void runProgressWithArray(const plat::Value& items, ProgressItemProc procedure, plat::Panel& panel,
                          plat::TextField* field, plat::ProgressIndicator* bar, void* userData) {
    ProgressContext context{.count = items.size(),
                            .items = items,
                            .procedure = procedure,
                            .panel = panel,
                            .field = field,
                            .bar = bar,
                            .userData = userData,
                            .failure = nullptr};
    if (bar != nullptr) {
        bar->setMinValue(0);
        // The cast comes before the subtraction because the count is unsigned: with no items 0 - 1
        // would wrap to a huge number, while as a double it is -1.
        bar->setMaxValue(static_cast<double>(context.count) - 1);
    }
    auto timer = plat::Timer::create(kProgressTick, true,
                                     [&context](plat::Timer&) { progressTick(context); });
    plat::RunLoop::main().addTimer(timer, plat::RunLoop::kCommonModes);
    {
        // Whatever way the run ends, no tick may outlive the context it points at.
        struct EndOfRun {
            plat::Panel& panel;
            plat::Timer& timer;
            ~EndOfRun() {
                panel.orderOut();
                timer.invalidate();
            }
        } end{panel, *timer};
        plat::Application::shared().runModalForWindow(panel);
    }
    // Checked after the inner scope has closed, so the panel is already hidden and the timer
    // invalidated when the caller sees the exception.
    if (context.failure) {
        std::rethrow_exception(context.failure);
    }
}

} // namespace qv
