/*
 * Keeps the test host's counters and label spy in one shared record behind a mutex; resetHost()
 * returns it to its start state and the other functions read it.
 */
#include "host/testing/hostState.h"

#include "host/Application.h"

#include <mutex>

namespace host::testing {

void resetHost() {
    faults() = Faults{};
    GetApplication().reset();
    // Clearing the records after the application reset also wipes whatever that reset recorded.
    auto& r = records();
    std::lock_guard lock(r.mutex);
    r.commands.clear();
    r.labels.clear();
    r.cursorSuspends = 0;
    r.cursorResumes = 0;
    r.exports = 0;
    r.signals.clear();
    ClearGlobalErrorCode();
}

int32_t commandCount(ClassID classID) {
    auto& r = records();
    std::lock_guard lock(r.mutex);
    // A lookup with find adds no entry for a class that was not counted.
    const auto it = r.commands.find(classID);
    return it == r.commands.end() ? 0 : it->second;
}

int32_t cursorTrackingSuspends() {
    auto& r = records();
    std::lock_guard lock(r.mutex);
    return r.cursorSuspends;
}

int32_t cursorTrackingResumes() {
    auto& r = records();
    std::lock_guard lock(r.mutex);
    return r.cursorResumes;
}

const std::vector<LabelWrite>& labelWrites() {
    return records().labels;
}

std::vector<ResponderSignal> responderSignals() {
    auto& r = records();
    std::lock_guard lock(r.mutex);
    return r.signals;
}

} // namespace host::testing
