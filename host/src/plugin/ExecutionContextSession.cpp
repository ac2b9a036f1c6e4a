/*
 * Hands out one process-wide session boss, built on first use, that carries a cursor tracking
 * component. The component only counts the calls it gets, in records shared under a mutex.
 */
#include "host/ExecutionContextSession.h"

#include "faults.h"
#include "host/CPMUnknown.h"
#include "host/HostBoss.h"
#include "host/ICursorTracking.h"

#include <memory>
#include <mutex>

namespace host {

namespace {

constexpr ClassID kSessionBoss = 0x7B01; // ours: the session's boss

// Counts what the plug-ins asked for, so tests can see that suspends and resumes balance.
class CursorTracking : public CPMUnknown<ICursorTracking> {
public:
    using CPMUnknown::CPMUnknown;
    void SuspendTracking() override {
        auto& r = testing::records();
        std::lock_guard lock(r.mutex);
        ++r.cursorSuspends;
    }
    void ResumeTracking() override {
        auto& r = testing::records();
        std::lock_guard lock(r.mutex);
        ++r.cursorResumes;
    }
};

// The boss knows its components only as IPMUnknown, so the cast back to the concrete type happens
// here before deletion.
void destroyTracking(IPMUnknown* component) {
    std::unique_ptr<CursorTracking> owned(static_cast<CursorTracking*>(component));
}

InterfacePtr<IPMUnknown> makeSession() {
    InterfacePtr<IPMUnknown> boss = HostBoss::create(kSessionBoss);
    auto* hostBoss = static_cast<HostBoss*>(boss.get());
    // release() passes ownership to the boss, which destroys the component through
    // destroyTracking.
    hostBoss->addImplementation(ICursorTracking::kDefaultIID,
                                std::make_unique<CursorTracking>(boss.get()).release(),
                                &destroyTracking);
    return boss;
}

} // namespace

IPMUnknown* GetExecutionContextSession() {
    if (testing::faults().noExecutionContextSession) {
        return nullptr;
    }
    // The static keeps a reference for good, and the caller gets the pointer without one of its
    // own.
    static InterfacePtr<IPMUnknown> session = makeSession();
    return session.get();
}

} // namespace host
